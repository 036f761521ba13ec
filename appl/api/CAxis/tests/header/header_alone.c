/* The public headers compile alone as C. */
#include "vela/axis_results.h"

int vela_header_alone_c(void) { return vela_result_name(VELA_OK)[0] == 'V' ? VELA_OK : VELA_ERR_NO_AXIS; }
