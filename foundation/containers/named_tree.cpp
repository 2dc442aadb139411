#include "foundation/containers/named_tree.h"

#include <algorithm>

bool TNamedTreeEntry::operator<(const TNamedTreeEntry& other) const
{
    if (kind != other.kind)
        return kind < other.kind;
    return QString::compare(name, other.name, Qt::CaseInsensitive) < 0;
}

bool TNamedTreeEntry::operator==(const TNamedTreeEntry& other) const
{
    return kind == other.kind && QString::compare(name, other.name, Qt::CaseInsensitive) == 0;
}

TNamedTreeNode::TNamedTreeNode(const QString& name, int32_t kind, const TAny& callable, TNamedTreeNode* parent)
    : parent(parent)
    , name(name)
    , callable(callable)
    , kind(kind)
{
}

TNamedTreeNode::~TNamedTreeNode() = default;

TNamedTreeNode* TNamedTreeNode::insertPath(const QStringList& components, const TAny& callable)
{
    return insertPathFrom(components, 0, callable);
}

TNamedTreeNode* TNamedTreeNode::insertPathFrom(const QStringList& components, qsizetype depth, const TAny& leafCallable)
{
    if (depth >= components.size())
        return nullptr;
    const QString& component = components[depth];
    const bool isLeaf = leafCallable.hasValue() && depth == components.size() - 1;
    const int32_t childKind = isLeaf ? TNamedTreeEntry::Leaf : TNamedTreeEntry::Folder;
    TNamedTreeNode* child = findChild(component, childKind);
    if (!child) {
        child = new TNamedTreeNode(component, childKind, isLeaf ? leafCallable : TAny(), this);
        insertChild(child);
    }
    if (isLeaf)
        return child;
    return child->insertPathFrom(components, depth + 1, leafCallable);
}

TNamedTreeNode* TNamedTreeNode::findChild(const QString& childName, int32_t childKind) const
{
    for (const TNamedTreeEntry& entry : children) {
        if (entry.kind == childKind && QString::compare(entry.name, childName, Qt::CaseInsensitive) == 0)
            return entry.child.get();
    }
    return nullptr;
}

QString TNamedTreeNode::path() const
{
    if (!parent)
        return {};
    if (parent->name.isEmpty())
        return name;
    return parent->path() + u'/' + name;
}

void TNamedTreeNode::insertChild(TNamedTreeNode* node)
{
    TNamedTreeEntry probe{node->kind, node->name, nullptr};
    TNamedTreeEntry* const position = std::lower_bound(children.begin(), children.end(), probe);
    if (position != children.end() && *position == probe) {
        position->child.reset(node);
        return;
    }
    const auto index = position - children.begin();
    probe.child.reset(node);
    children.emplaceBack(std::move(probe));
    std::rotate(children.begin() + index, children.end() - 1, children.end());
}
