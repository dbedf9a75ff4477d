// The fixed label moves of the quadrant layout: for some charts and protocols, named points take their
// label in the other column or the other half, where the automatic layout placed it badly.
#pragma once

#include <cstdint>
#include <vector>

namespace LabelMoves {

enum class Action {
    LeftRight,   // to the other label column, same half
    TopToBottom, // from an upper quadrant to the lower one of its column
    BottomToTop, // from a lower quadrant to the upper one of its column
    Unmark,      // forget that the point was moved, so that a later move may move it again
};

struct Move {
    Action action;
    int32_t pointID;
};

struct Step {
    enum class When { Always, IdIn, IdNotIn };
    When when;
    std::vector<int32_t> ids; // the chart or protocol ids the condition names
    std::vector<Move> moves;  // in order

    bool appliesTo(int32_t protocolID) const;
};

// The steps, in the order in which every layout works through them.
const std::vector<Step>& steps();

} // namespace LabelMoves
