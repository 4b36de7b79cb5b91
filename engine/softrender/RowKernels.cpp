#include "engine/softrender/RowKernels.h"

// Each instruction set's table, or null where the build has none.
const RowKernels* BuiltSse2Rows();
const RowKernels* BuiltAvx2Rows();

const RowKernels* Sse2Rows()
{
    return BuiltSse2Rows();
}

const RowKernels* Avx2Rows()
{
#if defined(__x86_64__) || defined(__i386__)
    // Asked before any code of that table runs: it may use AVX2 anywhere.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? BuiltAvx2Rows() : nullptr;
#else
    return nullptr;
#endif
}

const RowKernels& ActiveRows()
{
    static const RowKernels& rows = Avx2Rows() != nullptr   ? *Avx2Rows()
                                    : Sse2Rows() != nullptr ? *Sse2Rows()
                                                            : ScalarRows();
    return rows;
}
