#pragma once
// Small signal-processing building blocks of the synthesiser, each a struct
// with its state and an operator() called once per sample, one to a header in
// dsp/. All arithmetic is double precision and evaluated in the order
// written, so that renders are reproducible to the bit.
#include "dsp/Constants.h"
#include "dsp/DcBlocker.h"
#include "dsp/Flanger.h"
#include "dsp/Jitter.h"
#include "dsp/LowPass.h"
#include "dsp/OnePole.h"
#include "dsp/PeakLimiter.h"
#include "dsp/Phasor.h"
#include "dsp/Resonator.h"
#include "dsp/Xorshift32.h"

namespace vantrel {}  // namespace vantrel
