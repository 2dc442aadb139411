#pragma once

// TToolWindow: the base of every tool window. A QMainWindow, so that it can
// carry its own command bar, and a panel of the docking engine, made from a
// TToolWindowDescriptor. It answers the panel and content questions that all
// tool windows share (texts, icon, dock state, hidden commands, focus) and
// keeps its own state bytes in a small archive rooted at its content key.
// Subclasses add their contents and override the state, focus and document
// hooks. Main thread only.

#include "lib.qtx/source/actions/command_bar_builder.h"
#include "lib.qtx/source/docking/dock_model.h"
#include "lib.qtx/source/docking/tool_window_descriptor.h"

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtWidgets/QMainWindow>

class TArchiveDeserializer;
class TArchiveSerializer;
class TDocument;

class TToolWindow : public QMainWindow, public APanel
{
    Q_OBJECT

public:
    // commandBarDescription names the menu of the window's command bar; an
    // empty key gives a window without one.
    TToolWindow(QWidget* parent, const QByteArray& commandKey,
                const TMenuCommandBarBuilder::TMenuReference& commandBarDescription,
                const TToolWindowDescriptor& descriptor);
    ~TToolWindow() override;

    // ---- AContent
    QString contentText(int which) const override;
    QIcon contentIcon() const override;
    int contentMode() const override { return 2; }
    // Never throws: a failure gives empty bytes.
    QByteArray saveContentState() const override;
    // Bytes rooted at another content's key are ignored; damage is logged.
    void restoreContentState(const QByteArray& bytes) override;

    // ---- APanel
    bool wantsTitleMenu() const override { return (m_descriptor.flags & kDockTitleMenu) != 0; }
    bool commandsHidden() const override;
    void setCommandsHidden(bool hidden) override;
    void setBestFocus() override;
    int dockState() const override;

    // For subclasses' size hints: docked, the window's own hint (transposed
    // while it is being docked with a turn); otherwise the fallback.
    QSize dockedSizeHint(QSize fallback) const;

    const TToolWindowDescriptor& descriptor() const { return m_descriptor; }
    TMenuCommandBarBuilder& commandBarBuilder() { return m_builder; }

    // The global key that keeps the hidden-commands choice of a content.
    static QByteArray HideCommandsKey(const QByteArray& contentKey);

signals:
    // True when the new parent is no panel frame.
    void signalNewDockStatus(bool docked);
    void signalVisibilityChange(bool visible);

protected:
    virtual void toolWindowHook() {}
    virtual void writeToolState(TArchiveSerializer& writer, const char* key) const;
    // Whether the state was read.
    virtual bool readToolState(TArchiveDeserializer& reader, const char* key);

public slots:
    virtual void _SetBestFocus();
    virtual void _OnNewFocusedDocument(TDocument* oldDocument, TDocument* newDocument);
    virtual void _UpdateCurrentContents();
    virtual void _Help();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void openTitleMenu(const QPoint& globalPosition);

    TMenuCommandBarBuilder m_builder;
    TToolWindowDescriptor m_descriptor;
};
