#pragma once

// TClip: the node of the montage model tree that stands for one clip. Only
// its identity as a tree node so far; the clip's packs, envelopes and
// effect rack join it here.

#include "source/montage/tree_node.h"

#include <cstdint>

class TClip : public TItemNode<40>
{
public:
    std::string typeName() const override { return "class TClip"; }
    int64_t objectId() const override { return id; }

    int64_t id = 0; // 0: none
};
