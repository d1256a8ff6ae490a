// The stages of location, reconstruction and finishing are declared with
// their real interfaces before their implementations exist. Until a stage
// is built, each of its operations ends the job here: internal code 51
// (ZEP_ERR_STAGE_UNAVAILABLE, text "EXCEPTION"), which the job maps to
// result 21. A job therefore never reports a head it did not make.
#pragma once

[[noreturn]] void RaiseStageUnavailable();
