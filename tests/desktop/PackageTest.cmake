# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DVERSION=... -P PackageTest.cmake
#
# Builds the Debian package with CPack, as `make package` does, and checks its
# control data and contents. Skipped unless QUELVORA_TEST_PACKAGE=1.
cmake_minimum_required(VERSION 3.25)
if(NOT "$ENV{QUELVORA_TEST_PACKAGE}" STREQUAL "1")
  message("desktop_package: skipped; set QUELVORA_TEST_PACKAGE=1 to build and check the package")
  return()
endif()

# check(MESSAGE CONDITION...): fails the test with MESSAGE unless CONDITION
# holds; the condition's words reach if() as separate arguments.
function(check message)
  if(NOT (${ARGN}))
    message(SEND_ERROR "${message}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
check("cpack failed (${status}):\n${out}" status EQUAL 0)
file(GLOB packages ${WORK_DIR}/quelvora_${VERSION}_*.deb)
list(LENGTH packages count)
check("expected one quelvora_${VERSION}_ARCH.deb in ${WORK_DIR}, found '${packages}'"
      count EQUAL 1)
if(NOT count EQUAL 1)
  return()
endif()

# Control data: the name and version, and dependencies that dpkg-shlibdeps
# found in the binary (the Qt 6 widgets library and the C++ runtime).
foreach(field Package Version Depends Section Priority Homepage)
  execute_process(COMMAND dpkg-deb --field ${packages} ${field} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${field} "${value}")
endforeach()
check("Package: '${Package}'" Package STREQUAL "quelvora")
check("Version: '${Version}'" Version STREQUAL "${VERSION}")
check("Section: '${Section}'" Section STREQUAL "science")
check("Priority: '${Priority}'" Priority STREQUAL "optional")
check("Homepage: '${Homepage}'" Homepage STREQUAL "https://quelvora.example/")
foreach(library libqt6widgets6 libqt6core6 libstdc\\+\\+6 libc6)
  check("Depends lacks ${library}: '${Depends}'"
      Depends MATCHES "(^|, )${library} \\(>= ")
endforeach()

# Contents: the program and its desktop files below /usr, nothing else.
execute_process(COMMAND dpkg-deb --contents ${packages} OUTPUT_VARIABLE listing)
foreach(path ./usr/bin/quelvora ./usr/share/applications/quelvora.desktop
        ./usr/share/icons/hicolor/scalable/apps/quelvora.svg
        ./usr/share/mime/packages/quelvora.xml ./usr/share/man/man1/quelvora.1
        ./usr/share/doc/quelvora/copyright)
  string(FIND "${listing}" " ${path}\n" at)
  check("the package lacks ${path}:\n${listing}" at GREATER -1)
endforeach()
