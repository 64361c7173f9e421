// The SSE2 kernel: four pixels at a step (every x86-64 processor has SSE2).
#include "platform/engine/render/span_kernels.h"

#ifdef __SSE2__
#include "platform/engine/render/span_body.h"
#include "platform/engine/render/span_sse2_steps.h"
#endif

namespace engine {

const SpanKernels* sse2_span_kernels() {
#ifdef __SSE2__
    static const SpanKernels kernels = SpanBody<Sse2Steps>::kernels("sse2");
    return &kernels;
#else
    return nullptr;
#endif
}

}  // namespace engine
