/* The public header as a C89 caller sees it: it compiles with -std=c89
   -pedantic, and its constants are integer constant expressions with the
   values callers rely on. Nothing here runs. */
#include "kmc2615.h"

#define KMC_CHECK(name, cond) typedef char name[(cond) ? 1 : -1]

KMC_CHECK(version_is_1010, KMC_LIB_VERSION == 1010);
KMC_CHECK(results, KMC_OK == 0 && KMC_INVALID_ARGUMENT == 1 && KMC_IO_INVALID == -1 &&
                       KMC_INIT_NO_ACCESS == -1 && KMC_INIT_ZERO_BASE == -2);
KMC_CHECK(last_input, KMC_IN_EMG == KMC_INPUT_COUNT - 1);
KMC_CHECK(last_output, KMC_OUT3_4 == KMC_OUTPUT_COUNT - 1);
KMC_CHECK(stop_data_byte, (KMC_STOPDATA_STOP0 | KMC_STOPDATA_STOP1 | KMC_STOPDATA_STOP2 |
                           KMC_STOPDATA_LMT_PLUS | KMC_STOPDATA_LMT_MINUS | KMC_STOPDATA_ALARM |
                           KMC_STOPDATA_SLMT_PLUS | KMC_STOPDATA_SLMT_MINUS) == 0xFF);

/* A function pointer of every kind the header declares. */
static int32_t(KMC_API* const move)(int32_t, int32_t, int32_t) = pmove;
static int32_t(KMC_CDECL* const init)(void) = kmc2615_initial;

int kmc_c89_header_check(void);
int kmc_c89_header_check(void) {
    return move != 0 && init != 0 ? KMC_OK : KMC_INVALID_ARGUMENT;
}
