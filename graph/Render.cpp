// Placeholder so quelvora_graph links while this file is being written.
#include "graph/Render.h"
