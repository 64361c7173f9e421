// The plain kernel: one pixel at a time, in portable C++. The browser build draws with it, and
// it is the reference the wider kernels are tested against.
#include "platform/engine/render/span_body.h"

namespace engine {

namespace {
struct PlainSteps {
    static void alpha_run(uint32_t* d, const uint32_t* s, int n, ptrdiff_t) {
        for (int i = 0; i < n; ++i) blend<BlendMode::Alpha>(d[i], s[i]);
    }
    static void prefetch(const void*) {}
    template <BlendMode B, Tint T>
    static int filtered(uint32_t*, int, const uint32_t*, const uint32_t*, int, int32_t&, int32_t,
                        uint32_t, const Colour&) {
        return 0;
    }
    static int column_alpha(uint32_t*, int, const uint32_t*&, ptrdiff_t) { return 0; }
};
}  // namespace

const SpanKernels& plain_span_kernels() {
    static const SpanKernels kernels = SpanBody<PlainSteps>::kernels("plain");
    return kernels;
}

const SpanKernels& best_span_kernels() {
    static const SpanKernels* best = [] {
        if (const SpanKernels* k = avx2_span_kernels()) return k;
        if (const SpanKernels* k = sse2_span_kernels()) return k;
        return &plain_span_kernels();
    }();
    return *best;
}

}  // namespace engine
