#include "pointlayout/LabelMoves.h"

#include <algorithm>

namespace LabelMoves {

bool Step::appliesTo(int32_t protocolID) const {
    const bool named = std::find(ids.begin(), ids.end(), protocolID) != ids.end();
    switch (when) {
    case When::Always:
        return true;
    case When::IdIn:
        return named;
    case When::IdNotIn:
        return !named;
    }
    return false;
}

namespace {
using W = Step::When;
constexpr Action LR = Action::LeftRight;
constexpr Action TB = Action::TopToBottom;
constexpr Action BT = Action::BottomToTop;
constexpr Action UN = Action::Unmark;
} // namespace

// The order matters: a moved point stays marked for the rest of the run, so a later step naming it
// moves nothing unless an unmark comes first.
const std::vector<Step>& steps() {
    static const std::vector<Step> table = {
        {W::IdIn, {5, 172}, {{LR, 152}}},
        {W::IdIn, {22}, {{LR, 147}, {LR, 249}}},
        {W::IdIn, {119}, {{LR, 147}, {LR, 249}}},
        {W::IdIn, {36}, {{LR, 121}, {LR, 156}}},
        {W::IdIn, {21}, {{LR, 147}}},
        {W::Always, {}, {{TB, 147}}},
        {W::Always, {}, {{BT, 300}}},
        {W::Always, {}, {{LR, 34}}},
        {W::IdNotIn, {84}, {{LR, 235}}},
        {W::IdNotIn, {87, 148}, {{LR, 31}}},
        {W::Always, {}, {{LR, 273}}},
        {W::IdIn, {100}, {{LR, 137}}},
        {W::IdIn, {136}, {{TB, 123}, {TB, 35}, {UN, 35}, {LR, 35}, {TB, 30}, {TB, 142}}},
        {W::IdIn, {140, 86}, {{UN, 31}, {LR, 31}, {UN, 177}, {LR, 177}}},
        {W::IdIn, {140}, {{BT, 95}}},
        {W::IdIn, {156}, {{LR, 278}}},
        {W::IdIn, {46}, {{TB, 72}}},
        {W::IdIn, {50}, {{UN, 34}, {UN, 198}, {BT, 34}, {BT, 198}, {UN, 34}, {LR, 34}}},
        {W::IdIn, {52}, {{LR, 223}, {LR, 245}}},
        {W::IdIn, {70}, {{LR, 102}}},
        {W::IdIn, {84}, {{LR, 67}}},
        {W::IdIn, {96}, {{LR, 121}}},
        {W::IdIn, {105}, {{LR, 234}}},
        {W::IdIn, {118}, {{LR, 106}, {LR, 204}}},
        {W::IdIn, {145}, {{BT, 254}, {BT, 255}, {LR, 275}}},
        {W::IdIn, {153}, {{TB, 192}, {LR, 204}, {UN, 204}, {TB, 204}}},
    };
    return table;
}

} // namespace LabelMoves
