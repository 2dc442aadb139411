#pragma once

// The bases of the program's item models: flat tables (TTableModel),
// hierarchies (TTreeModel), models built from items (TStandardItemModel)
// and folder trees with the program's file icons (TStyledFileSystemModel).
// They give views, delegates and panels one vocabulary of signals and
// slots for any model. Main thread only.

#include <QtCore/QAbstractItemModel>
#include <QtCore/QAbstractTableModel>
#include <QtGui/QStandardItemModel>
#include <QtGui/QFileSystemModel>

#include <cstdint>

class QAbstractFileIconProvider;

class TTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TTableModel(QObject* parent = nullptr);
    ~TTableModel() override;

    // Nested resets: only the outermost pair reaches the views.
    void beginReset();
    void endReset();
    int32_t resetDepth() const { return m_resetDepth; }

    // The derived model's own counter (the clip list skips sorting while it
    // is not 0).
    int32_t counter = 0;

signals:
    void signalSorted(int iCol);
    void signalWishRowVisible(int i, bool resizeColumnsSmartly);
    void signalPleaseEdit(QModelIndex idx);
    void signalContentsReset();

public slots:
    // A value from a numeric editor delegate; models that take values
    // override it.
    virtual void _newValue(double value);
    virtual void _reset();
    void _notifyAllDataChanged();
    virtual void _currentChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    int32_t m_resetDepth = 0;
};

class TTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit TTreeModel(QObject* parent = nullptr);
    ~TTreeModel() override;

    int32_t counter = 0;

signals:
    void signalSorted(int iCol);
    void signalWishRowVisible(int i, bool resizeColumnsSmartly);
    void signalPleaseEdit(QModelIndex idx);
    void signalContentsReset();

public slots:
    virtual void _reset();
    virtual void _CurrentNodeChanged(const QModelIndex& current, const QModelIndex& previous);
};

class TStandardItemModel : public QStandardItemModel
{
    Q_OBJECT

public:
    explicit TStandardItemModel(QObject* parent = nullptr);
    ~TStandardItemModel() override;

signals:
    void signalSorted(int iCol);
    void signalWishRowVisible(int i, bool resizeColumnsSmartly);
};

// A file-system model without symbolic-link resolution and custom folder
// icons; with watch false it does not watch for changes. Once the
// application applied a colour theme, column 0 takes its icons from the
// program's shared file icon provider.
class TStyledFileSystemModel : public QFileSystemModel
{
    Q_OBJECT

public:
    explicit TStyledFileSystemModel(QObject* parent = nullptr, bool watch = true);
    ~TStyledFileSystemModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QAbstractFileIconProvider* m_iconProvider = nullptr; // shared, not owned
};
