// The public header compiles alone as C++.
#include "vela/axis.h"

int velaHeaderAloneCpp() { return VELA_OK; }
