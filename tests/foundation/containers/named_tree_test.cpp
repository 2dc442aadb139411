#include "foundation/containers/named_tree.h"

#include <gtest/gtest.h>

namespace {

QStringList NodeChildNames(const TNamedTreeNode& node)
{
    QStringList names;
    for (const TNamedTreeEntry& entry : node.children)
        names.append((entry.kind == TNamedTreeEntry::Folder ? "+" : "") + entry.name);
    return names;
}

TEST(NamedTreeTest, PathsShareFoldersWhoseNamesDifferOnlyInCase)
{
    TNamedTreeNode root;
    TNamedTreeNode* b = root.insertPath({"a", "b"}, TAny(1));
    TNamedTreeNode* c = root.insertPath({"A", "c"}, TAny(2));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(NodeChildNames(root), QStringList{"+a"}); // as first written
    TNamedTreeNode* a = root.findChild("A", TNamedTreeEntry::Folder);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(NodeChildNames(*a), (QStringList{"b", "c"}));
    EXPECT_EQ(b->path(), QStringLiteral("a/b"));
    EXPECT_EQ(a->path(), QStringLiteral("a"));
    EXPECT_EQ(root.path(), QString());
    EXPECT_EQ(b->kind, TNamedTreeEntry::Leaf);
    EXPECT_EQ(*b->callable.get<int>(), 1);
    EXPECT_EQ(b->parent, a);
    // The same leaf again is found, not made twice.
    EXPECT_EQ(root.insertPath({"a", "B"}, TAny(3)), b);
    EXPECT_EQ(*b->callable.get<int>(), 1);
}

TEST(NamedTreeTest, FoldersSortBeforeLeavesThenByNameIgnoringCase)
{
    TNamedTreeNode root;
    for (const char* name : {"delta", "Bravo", "alpha"})
        root.insertPath({name}, TAny(0));
    root.insertPath({"z", "leaf"}, TAny(0));
    root.insertPath({"Charlie", "leaf"}, TAny(0));
    root.insertPath({"alpha", "leaf"}, TAny(0)); // a folder and a leaf of one name
    EXPECT_EQ(NodeChildNames(root), (QStringList{"+alpha", "+Charlie", "+z", "alpha", "Bravo", "delta"}));
    EXPECT_NE(root.findChild("ALPHA", TNamedTreeEntry::Leaf), root.findChild("alpha", TNamedTreeEntry::Folder));
    EXPECT_EQ(root.findChild("zz", TNamedTreeEntry::Folder), nullptr);
    EXPECT_EQ(root.findChild("z", TNamedTreeEntry::Leaf), nullptr);
}

TEST(NamedTreeTest, WithoutACallableOnlyFoldersAreMade)
{
    TNamedTreeNode root;
    EXPECT_EQ(root.insertPath({"x", "y"}, TAny()), nullptr);
    TNamedTreeNode* x = root.findChild("x", TNamedTreeEntry::Folder);
    ASSERT_NE(x, nullptr);
    TNamedTreeNode* y = x->findChild("y", TNamedTreeEntry::Folder);
    ASSERT_NE(y, nullptr);
    EXPECT_TRUE(y->callable.isEmpty());
    EXPECT_EQ(y->path(), QStringLiteral("x/y"));
    EXPECT_EQ(root.insertPath({}, TAny(1)), nullptr);
    EXPECT_EQ(NodeChildNames(root), QStringList{"+x"});
}

TEST(NamedTreeTest, ManyChildrenStaySortedAcrossGrowth)
{
    TNamedTreeNode root;
    for (int i = 99; i >= 0; --i)
        root.insertPath({QStringLiteral("n%1").arg(i, 3, 10, QChar('0'))}, TAny(i));
    ASSERT_EQ(root.children.size(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(root.children[i].name, QStringLiteral("n%1").arg(i, 3, 10, QChar('0')));
        EXPECT_EQ(*root.children[i].child->callable.get<int>(), i);
        EXPECT_EQ(root.children[i].child->parent, &root);
    }
}

} // namespace
