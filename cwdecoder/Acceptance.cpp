/*
 * Weighs a frame's figures against a policy in a fixed order; the first refusal becomes the
 * verdict. Margins are consulted only when the count of fitting letters falls short, and a frame
 * they carry must still pass the group and speed checks. No state is kept between calls.
 */
#include "Acceptance.h"

#include <cmath>

namespace quenlar::cw::search {

namespace {

// At least `fifths` fifths of the known letters fit.
bool fitsFifths(const FrameFigures &f, int fifths)
{
    // Cross-multiplied to avoid integer division: of 7 letters, four fifths takes 6 (30 >= 28),
    // since 5 gives only 25.
    return f.fixedFit * 5 >= f.fixedCount * fifths;
}

// Why margins cannot carry the frame; Accepted where they do.
Verdict byMargin(const AcceptancePolicy &policy, const FrameFigures &f)
{
    if (policy.weigh != AcceptancePolicy::Weigh::CountOrMargin || !policy.weakFrames || f.enteredMidFrame)
        return Verdict::TooFewFit;
    if (!fitsFifths(f, policy.expected ? policy.expectedMarginFitFifths : policy.marginFitFifths))
        return Verdict::MarginFewFit;
    // At a share of 0.5, fitting margins must total at least three times the unfit: 45 against 15
    // gives 30 >= 0.5 * 60.
    if (!(f.margin >= (policy.expected ? policy.expectedMarginShare : policy.marginShare) * f.marginSize))
        return Verdict::MarginUnclear;
    if (!(f.margin >= (policy.expected ? policy.expectedMinMargin : policy.minMargin)))
        return Verdict::MarginSmall;
    return Verdict::Accepted;
}

} // namespace

Verdict accept(const AcceptancePolicy &policy, const FrameFigures &f)
{
    // With no letters placed, the count test would pass as 0 >= 0.
    if (f.fixedCount == 0)
        return Verdict::NoKnownLetters;
    // A partial frame entered midway gets no leniency.
    const int needed = f.partial && !f.enteredMidFrame ? policy.partialFitFifths : policy.wholeFitFifths;
    if (!fitsFifths(f, needed)) {
        const Verdict margin = byMargin(policy, f);
        if (margin != Verdict::Accepted)
            return margin;
    }
    if (f.partial && f.present < policy.minPresentGroups)
        return Verdict::TooFewGroups;
    if (policy.expected && std::abs(f.stretch - 1) > policy.expectedStretchSlack)
        return Verdict::OffSpeed;
    return Verdict::Accepted;
}

const char *verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted:
        return "accepted";
    case Verdict::NoKnownLetters:
        return "no known letters";
    case Verdict::TooFewFit:
        return "too few known letters fit";
    case Verdict::MarginFewFit:
        return "too few known letters fit for the margins";
    case Verdict::MarginUnclear:
        return "the margins of the unfit letters outweigh";
    case Verdict::MarginSmall:
        return "the margins sum too small";
    case Verdict::TooFewGroups:
        return "too few groups heard";
    case Verdict::OffSpeed:
        return "its length is not its text's at the speed held";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

} // namespace quenlar::cw::search
