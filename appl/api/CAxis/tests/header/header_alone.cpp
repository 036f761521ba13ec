// The public headers compile alone as C++.
#include "vela/axis_results.h"

int velaHeaderAloneCpp() { return vela_result_text(VELA_OK)[0] == 'T' ? VELA_OK : VELA_ERR_NO_AXIS; }
