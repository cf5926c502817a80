/*
 * Holds the speed rules as one fixed text, each line a string literal ending in a newline, joined
 * into a single constant.
 */
#include "analysis/rules_text.h"

namespace zq37::analysis {

// Adjacent literals join with nothing between them, so each line's \n is the only break. The
// numbers here (1.5 intervals, HDOP 5, 5 satellites, 8 m/s^2, 0.5 m/s, 2 s, one hour, 500 m, 1852
// m, 250 to 500 m, 50 m, 90 degrees, 5 kn) are written as text and not taken from any constant.
// Changing a rule's constant therefore leaves this text as it is until it is edited too.
const char* const kSpeedRulesText =
    "Speeds are the Doppler speeds of the fixes. A trusted sample stands for the\n"
    "time since the one before, but never for a hole: after a hole (more than 1.5\n"
    "typical sample intervals without a fix) it stands for one typical interval.\n"
    "Time without a trusted fix (a pause, a lost fix, a sample left out) counts\n"
    "as 0 m, so a hole or a pause can lower a result, never raise it, and\n"
    "results may span them.\n"
    "Left out: an impossible date or time; HDOP over 5; fewer than 5 satellites;\n"
    "spikes: a speed that differs from the last trusted sample's by more than\n"
    "8 m/s^2 x the time between them (at most 1.5 typical intervals, so a hole\n"
    "does not widen the limit) + 0.5 m/s, and every sample after it until the\n"
    "speed fits again. After a hole, or after 2 s of spikes, a new speed that the\n"
    "following samples hold steadily for 2 s is trusted: it changed unseen.\n"
    "A session ends where the log stops for more than an hour; no result\n"
    "combines two sessions, and a file's result is the best of its sessions'.\n"
    "A time repeated or running backwards cuts the log: no result spans it.\n"
    "2 s, 10 s, 1 h: the best mean over exactly that time (stops included), a\n"
    "sample cut by the window's edge counted in part; so 2 s >= 10 s >= 1 h.\n"
    "500 m, nm: the best mean from one fix to the first fix with at least 500 m\n"
    "(1852 m) sailed since.\n"
    "Alpha 500: the best mean over 250 to 500 m sailed that ends within 50 m\n"
    "(straight line, from the positions) of where it started.\n"
    "5 x 10 s: the best 10 s window of each run; the mean of the five fastest\n"
    "runs of one session. A run ends when the course turns more than 90 degrees\n"
    "away from its mean over the last 10 s, at a gap, or when the speed drops\n"
    "below 5 kn (a stop).\n"
    "Distance: what was sailed faster than 5 kn.\n"
    "A result the log has too few good samples for is absent, never 0.\n";

}  // namespace zq37::analysis
