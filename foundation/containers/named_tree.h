#pragma once

// TNamedTreeNode: a tree of named folders and leaves built from paths of
// name components; the menu builder makes hierarchical preset menus of it.
// Children are kept sorted: folders before leaves, then by name ignoring
// case. A name keeps the letter case it was first written with. One thread
// at a time.

#include "foundation/containers/any.h"
#include "source/shared/flex_vector.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <memory>

class TNamedTreeNode;

struct TNamedTreeEntry
{
    enum EKind : int32_t { Folder = 0, Leaf = 1 };

    int32_t kind = Folder;
    QString name;
    std::unique_ptr<TNamedTreeNode> child;

    // Folders first, then names compared ignoring case.
    bool operator<(const TNamedTreeEntry& other) const;
    // Same kind and names equal ignoring case.
    bool operator==(const TNamedTreeEntry& other) const;
};

class TNamedTreeNode
{
public:
    TNamedTreeNode() = default; // a root
    TNamedTreeNode(const QString& name, int32_t kind, const TAny& callable, TNamedTreeNode* parent);
    ~TNamedTreeNode();
    TNamedTreeNode(const TNamedTreeNode&) = delete;
    TNamedTreeNode& operator=(const TNamedTreeNode&) = delete;

    // Folders for every component, a leaf holding the callable for the last
    // one when a callable is given. The leaf made or found; null without a
    // callable (only folders are made) or without components.
    TNamedTreeNode* insertPath(const QStringList& components, const TAny& callable);
    // Linear search, names compared ignoring case.
    TNamedTreeNode* findChild(const QString& name, int32_t kind) const;
    // The names from below the root down to this node, joined with "/";
    // empty for the root.
    QString path() const;

    TFlexVector<TNamedTreeEntry> children;
    TNamedTreeNode* parent = nullptr;
    QString name;
    TAny callable; // empty for folders
    int32_t kind = TNamedTreeEntry::Folder;

private:
    TNamedTreeNode* insertPathFrom(const QStringList& components, qsizetype depth, const TAny& callable);
    // At its sorted place; an equal entry gets the node and its old node is deleted.
    void insertChild(TNamedTreeNode* node);
};
