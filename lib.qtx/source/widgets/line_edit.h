#pragma once

// TLineEdit: the program's text field. A plain widget that owns one inner
// widget (a QLineEdit, or a QLabel when the field is read-only) and lays out
// around it a row of small icon buttons: a left icon, a folder tag, an erase
// button, a drop-down button and a free right button. It paints the frame
// itself, keeps a history of at most 25 entered texts (none for password
// fields or fields with the hint "_cm_NoHistory", so no secret reaches a
// settings file) and opens an associated menu of the history and of the
// sections that its owners contribute (line_edit_menu.h). The inner widget
// is made at the first polish; every setter polishes first.
//
// TLineEditButton: one of those buttons.
//
// Main thread only.

#include "lib.qtx/source/application/delayed_call.h"
#include "lib.qtx/source/widgets/line_edit_menu.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMimeData>
#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QStyleOptionFrame;
class TArchiveDeserializer;
class TArchiveSerializer;
class TLineEdit;
struct TArchiveKey;

class TLineEditButton : public QToolButton
{
    Q_OBJECT

public:
    enum EKind : int {
        LeftIcon = 0,
        FolderTag = 1,
        Erase = 3,
        DropDown = 4,
        RightButton = 5,
    };

    TLineEditButton(TLineEdit* lineEdit, int kind);
    ~TLineEditButton() override;

    int kind() const { return m_kind; }
    TLineEdit* lineEdit() const { return m_lineEdit; }
    bool isPlaceholder() const { return m_placeholder; }
    void setPlaceholder(bool on) { m_placeholder = on; }
    bool isPressable() const { return m_pressable; }
    void setPressable(bool on) { m_pressable = on; }
    // The global rectangle, stretched to the line edit's height.
    QRect globalRect() const;

signals:
    void signalButtonClicked();
    void signalButtonPressed(const QRect& rectButtonGlobal);

protected:
    // Not pressable: nothing. Other buttons than the left press the button
    // too, so that they open the same popup.
    void mousePressEvent(QMouseEvent* event) override;
    // The folder tag, or the icon button with the line edit's hover border.
    void paintEvent(QPaintEvent* event) override;

private slots:
    void _Pressed();

private:
    TLineEdit* m_lineEdit;
    int m_kind;
    bool m_placeholder = false;
    bool m_pressable = true;
};

// The record of a folder tag; empty without a tag.
struct TFolderTagInfo
{
    QByteArray key;
    QString name;
    // 1 to 6 a tag colour; any other none.
    int colorIndex = 0;
    QStringList texts;
    QIcon icon;
    bool isEmpty() const { return key.isEmpty(); }
};

class TLineEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ readOnlyFlag WRITE setReadOnly)
    Q_PROPERTY(bool DropDownButton READ hasDropDownButton WRITE setDropDownButton)
    Q_PROPERTY(bool EraseButton READ hasEraseButton WRITE setEraseButton)
    Q_PROPERTY(bool CanVariable MEMBER m_canVariable)
    Q_PROPERTY(QIcon LeftIcon READ leftIcon WRITE setLeftIcon)
    Q_PROPERTY(QIcon RightButtonIcon READ rightButtonIcon WRITE setRightButtonIconProperty)

public:
    static constexpr int kMaxHistory = 25;
    static constexpr const char* kNoHistoryHint = "_cm_NoHistory";

    TLineEdit(QWidget* parent, const QColor& activeBase, const QColor& inactiveBase, bool readOnly);
    explicit TLineEdit(QWidget* parent = nullptr);
    ~TLineEdit() override;

    // The cached arrow of drop-down buttons, 16 device-independent pixels square.
    static QPixmap DropDownArrow();

    // Cursor placement 1: at the start, 2: at the end, 0: unchanged.
    // Without replace the change can be undone; with dropFolderTag a full
    // path drops the folder tag first.
    void setText(const QString& text, int cursorPlacement = 2, bool replace = true,
                 bool dropFolderTagForFullPath = false);
    QString text() const;
    void clear();

    // The constructor's read-only flag (the ReadOnly property).
    bool readOnlyFlag() const { return m_readOnly; }
    // Read-only by the constructor flag or by setReadOnly.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool hasDropDownButton() const { return m_dropDownButton; }
    void setDropDownButton(bool on);
    bool hasEraseButton() const { return m_eraseButton; }
    void setEraseButton(bool on);
    bool canVariable() const { return m_canVariable; }
    void setCanVariable(bool on) { m_canVariable = on; }
    QIcon leftIcon() const;
    void setLeftIcon(const QIcon& icon);
    QIcon rightButtonIcon() const;
    // The right button, or null when the icon is null.
    TLineEditButton* setRightButtonIcon(const QIcon& icon);
    void setPlaceholderIcon(const QIcon& icon);
    void setLeftIconTransparent();
    void setRightButtonTransparent();
    void setPlaceholderText(const QString& text);
    void setMaxLength(int length);
    void setEditFocusPolicy(Qt::FocusPolicy policy);
    void setToolTipText(const QString& text);
    void setWhatsThisText(const QString& text);
    void setInnerWidgetHook(std::function<void(QWidget*)> hook) { m_innerWidgetHook = std::move(hook); }
    void setBaseColors(const QColor& activeBase, const QColor& inactiveBase);
    void setAcceptedDropFormat(const QString& format) { m_acceptedDropFormat = format; }
    void setOverrideReturn(bool on) { m_overrideReturn = on; }
    void selectAllText(bool giveFocus);
    // Sets every button not-down (a completer popup took the mouse).
    void releaseButtons();
    // Inserts at the cursor (inline completion meanwhile), then puts the
    // cursor advance characters after where it was.
    void insertAtCursor(const QString& text, int advance);
    QList<QString> history() const { return m_history; }
    void setHistory(const QList<QString>& history);
    // Whether entered texts are remembered: not for password echo or the
    // no-history hint.
    bool keepsHistory() const;

    // The folder tag, made (hidden) when asked for.
    TLineEditButton* folderTag(bool create);
    // The inner widgets; null before the first polish.
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QLabel* label() const { return m_label; }
    QWidget* innerWidget() const { return m_innerWidget; }
    TLineEditButton* leftIconButton() const;
    TLineEditButton* eraseButton() const;
    TLineEditButton* dropDownButton() const;
    TLineEditButton* rightButton() const;
    const QList<TLineEditButton*>& rightButtons() const { return m_rightButtons; }
    // The buttons' global rectangles (empty without the button); moved asks
    // for the left edge at the cursor's x plus half the width.
    QRect leftButtonRect(bool moved) const;
    QRect rightButtonRect(bool moved) const;
    QSize sizeHint() const override;

    // --- virtual operations, in slot order ---
    // Hides the folder tag and clears its tag; answers an empty text.
    virtual QString clearFolderTag();
    // The trimmed text goes first, without duplicates; at most 25.
    virtual void addCurrentTextToHistory();
    virtual void createInnerWidget();
    // Adds the current text, then writes the history list under the key.
    virtual void writeHistory(TArchiveSerializer& writer, TArchiveKey key);
    // Whether the history section existed.
    virtual bool readHistory(TArchiveDeserializer& reader, TArchiveKey key);
    // True swallows the key.
    virtual bool filterKeyPress(QKeyEvent* event);

signals:
    void signalLeftButtonPressed(const QRect& rectButtonGlobal);
    void signalRightButtonPressed(const QRect& rectButtonGlobal);
    void signalDropDownButtonPressed(const QRect& rectButtonGlobal);
    void signalTextEdited(const QString& text);
    void signalTextChanged(const QString& text);
    void signalDoubleClicked();
    void signalDrop(const QMimeData* data);
    void signalWantLineEditMenuGerm(TLineEdit* lineEdit, TLineEditMenuGerm* germ, AVariablesRegistryPtr* registry,
                                    QObject** target, FLineEditMenuParts* parts);
    void signalArrowDown();
    void signalTabKey();
    void signalReturnKey();
    void signalEnterKey();
    void signalAboutToShowMenu(QMenu& menu);

public slots:
    void setFocus();
    // Builds, shows and runs the associated menu.
    virtual void _ExecAssociatedMenu(const QRect& anchor);
    void _postedDropEvent(TMimeDataPtr mimeData);
    void _LateConnections();
    void _LongLeftClick();
    void _DragStart();
    void _Erase();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void initFrameOption(QStyleOptionFrame& option) const;
    void layoutButtons();

private:
    void setRightButtonIconProperty(const QIcon& icon) { setRightButtonIcon(icon); }
    TLineEditButton* findButton(const QList<TLineEditButton*>& buttons, int kind) const;
    void updateEraseButton();
    void updatePlaceholderIcon(bool focusOut);
    QRect buttonRect(const TLineEditButton* button, bool moved) const;

    QLineEdit* m_lineEdit = nullptr;
    QLabel* m_label = nullptr;
    QWidget* m_innerWidget = nullptr;
    QList<TLineEditButton*> m_leftButtons;
    QList<TLineEditButton*> m_rightButtons;
    QString m_acceptedDropFormat;
    int64_t m_pressTime = 0;
    std::function<void(QWidget*)> m_innerWidgetHook;
    QPoint m_pressPosition;
    QList<QString> m_history;
    bool m_overrideReturn = false;
    bool m_quickClick = false;
    bool m_dragStarted = false;
    bool m_readOnly = false;
    bool m_dropDownButton = false;
    bool m_eraseButton = false;
    bool m_canVariable = false;
    bool m_created = false;
    bool m_forwardingKey = false;
    // The last key event the inner widget received; it reaches this widget
    // again when the inner widget leaves it.
    const QEvent* m_keyFromEditor = nullptr;
    QColor m_savedActiveBase;
    QColor m_savedInactiveBase;
};

// The folder tag's record, from its property "_cm_FolderTag".
TFolderTagInfo FolderTagInfo(const TLineEdit* lineEdit);
// Sets the tag's text and its "_cm_FolderTag" key.
void SetFolderTagText(TLineEditButton* tag, const QString& text, const QByteArray& key);
// Sets the field's text, cursor at the start, after a tag was shown.
void SetTextBesideFolderTag(TLineEdit* lineEdit, const QString& text);
