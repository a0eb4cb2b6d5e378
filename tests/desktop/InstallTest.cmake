# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DMIME_QUERY=... -DVERSION=... -P InstallTest.cmake
#
# Installs the build into WORK_DIR/prefix as a user would (cmake --install
# --prefix), then checks what a desktop makes of it: every file in its place,
# a desktop entry that desktop-file-validate accepts, a MIME package and an
# icon that parse, a manual page that groff formats without a warning, and the
# Touchstone type given to the right files. The type check merges the package
# with the system's own MIME packages into one database, as the Debian
# package does in /usr/share/mime, so ".ts" has its usual rivals.
cmake_minimum_required(VERSION 3.25)

# check(MESSAGE CONDITION...): fails the test with MESSAGE unless CONDITION
# holds; the condition's words reach if() as separate arguments.
function(check message)
  if(NOT (${ARGN}))
    message(SEND_ERROR "${message}")
  endif()
endfunction()

# Runs a command; fails the test unless it exits 0 with no output on stderr.
function(run_clean)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT err STREQUAL "")
    message(SEND_ERROR "${ARGN}\n  exit ${status}\n${out}${err}")
  endif()
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE status OUTPUT_QUIET)
check("cmake --install failed (${status})" status EQUAL 0)

set(desktop ${prefix}/share/applications/quelvora.desktop)
set(mime ${prefix}/share/mime/packages/quelvora.xml)
set(icon ${prefix}/share/icons/hicolor/scalable/apps/quelvora.svg)
set(manual ${prefix}/share/man/man1/quelvora.1)
set(copyright ${prefix}/share/doc/quelvora/copyright)
foreach(file ${prefix}/bin/quelvora ${desktop} ${mime} ${icon} ${manual} ${copyright})
  check("not installed: ${file}" EXISTS ${file})
endforeach()

# The installed program answers --version with the project's version, and the
# manual page names the same version.
execute_process(COMMAND ${prefix}/bin/quelvora --version OUTPUT_VARIABLE answer RESULT_VARIABLE status)
check("quelvora --version said '${answer}' (exit ${status}), expected 'Quelvora ${VERSION}'"
      status EQUAL 0 AND answer STREQUAL "Quelvora ${VERSION}\n")
file(READ ${manual} page)
string(FIND "${page}" "\"Quelvora ${VERSION}\"" at)
check("the manual page does not name version ${VERSION}" at GREATER -1)

# The licence in Debian's machine-readable copyright format.
file(STRINGS ${copyright} licence)
foreach(line "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
        "Upstream-Name: Quelvora" "Files: *" "License: GPL-3.0-or-later")
  list(FIND licence "${line}" at)
  check("the copyright file lacks '${line}'" at GREATER -1)
endforeach()

# The desktop entry: valid, opens a file, names the Touchstone type.
run_clean(desktop-file-validate ${desktop})
file(STRINGS ${desktop} entry)
foreach(line "Exec=quelvora %f" "Icon=quelvora" "MimeType=application/x-touchstone;")
  list(FIND entry "${line}" at)
  check("the desktop entry lacks '${line}'" at GREATER -1)
endforeach()

run_clean(xmllint --noout ${mime} ${icon})
run_clean(groff -t -man -Tutf8 -ww -z ${manual})

# The MIME package in one database with the system's packages.
set(data ${WORK_DIR}/data)
file(GLOB system_packages /usr/share/mime/packages/*.xml)
file(COPY ${system_packages} ${mime} DESTINATION ${data}/mime/packages)
set(ENV{XDG_DATA_DIRS} ${data})
set(ENV{XDG_DATA_HOME} ${WORK_DIR}/empty-home)
run_clean(update-mime-database ${data}/mime)

# name | contents | expected type ("-" for anything but the Touchstone type)
set(files ${WORK_DIR}/files)
file(MAKE_DIRECTORY ${files})
set(touchstone1 "! 2-port\n# MHz S MA R 50\n1 0.5 0 0.1 90 0.1 90 0.5 0\n")
set(cases
  "filter.S2P|${touchstone1}|application/x-touchstone"
  "x.s12p|${touchstone1}|application/x-touchstone"
  "antenna.s1p|${touchstone1}|application/x-touchstone"
  "big.S99P|${touchstone1}|application/x-touchstone"
  "too-many.s100p|${touchstone1}|-"
  "filter.s2p.txt|${touchstone1}|-"
  "network.ts|! Touchstone 2\n! by hand\n[Version] 2.0\n# GHz S MA R 50\n|application/x-touchstone"
  "shouting.TS|[VERSION] 2.0\n|application/x-touchstone"
  "translation.ts|<?xml version=\"1.0\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n</TS>\n|-"
  "script.ts|export const ports: number = 2\n|-")
set(names "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 contents)
  file(WRITE ${files}/${name} "${contents}")
  list(APPEND names ${files}/${name})
endforeach()
execute_process(COMMAND ${MIME_QUERY} ${names} OUTPUT_VARIABLE answers RESULT_VARIABLE status)
check("mime_query failed (${status})" status EQUAL 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 2 expected)
  string(REGEX MATCH "${name} ([^\n]*)" line "${answers}")
  set(type "${CMAKE_MATCH_1}")
  if(expected STREQUAL "-")
    check("${name} was taken for a Touchstone file"
      NOT type STREQUAL "application/x-touchstone")
  else()
    check("${name} is '${type}', expected ${expected}"
      type STREQUAL "${expected}")
  endif()
endforeach()
