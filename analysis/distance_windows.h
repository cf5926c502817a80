// Best mean speeds over stretches measured in distance sailed (500 m, the
// nautical mile) and the alpha: a stretch of 250 to 500 m sailed that ends
// close to where it started.
#pragma once

#include "analysis/clean_samples.h"
#include "analysis/window_result.h"

namespace zq37::analysis {

// For every start sample the stretch ends at the first sample with at least
// minDistance sailed since; both ends move forward only: O(n).
WindowResult BestDistanceWindow(const CleanLog& log, const Session& session, double minDistance);
WindowResult BestDistanceWindow(const CleanLog& log, double minDistance);

// The fastest stretch of kAlphaMinDistance..kAlphaMaxDistance sailed whose
// end lies within kAlphaProximity of its start. For every end sample the
// possible starts form a range that moves forward (two pointers); within it,
// a start far from the end lets the search jump ahead by the track length it
// takes to come that much closer (the triangle inequality on the track), so
// only starts near the end cost a distance each.
WindowResult BestAlpha(const CleanLog& log, const Session& session);
WindowResult BestAlpha(const CleanLog& log);

// Straight-line metres between two logged positions (an equirectangular
// approximation, exact to well under a metre over a few kilometres).
double PositionDistance(const Sample& a, const Sample& b);

}  // namespace zq37::analysis
