/* The public header compiles alone as C. */
#include "vela/axis.h"

int vela_header_alone_c(void) { return VELA_OK; }
