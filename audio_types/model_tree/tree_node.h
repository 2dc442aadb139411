#pragma once

// The typed model tree of montages and effect racks: every node reports its
// class name, its id, its kind and the nodes below it, so that versions of
// the tree can be walked and compared without knowing the node classes.
// Envelopes are leaves of it, so the base lives with them.

#include "source/shared/flex_vector.h"

#include <cstdint>
#include <string>

class ATreeNode
{
public:
    enum ENodeKind : int32_t { kRootNode = 0, kRegistryNode = 1, kItemNode = 2, kPropertyPackNode = 3 };

    virtual std::string typeName() const = 0;
    virtual int64_t objectId() const { return 0; }
    virtual int32_t nodeKind() const = 0;
    // The nodes this one owns, and those it only refers to; none by default.
    virtual TFlexVector<const ATreeNode*> children() const { return {}; }
    virtual TFlexVector<const ATreeNode*> referencedNodes() const { return {}; }

    virtual ~ATreeNode() = default;
};

// A leaf of the tree; N tells item classes apart where a tree needs to.
template <int N>
class TItemNode : public ATreeNode
{
public:
    int32_t nodeKind() const override { return kItemNode; }
};
