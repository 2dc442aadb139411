#pragma once

// Message boxes and questions with the program's look: the application name
// as title, rich text, an optional small-print detail or help page, and an
// optional check box that remembers the answer. Runs without user interface
// show nothing: the text goes to the log and a fixed answer comes back.
// Main thread only; other threads warn through TApplication::warnUser.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QMessageBox>

class QWidget;

struct TPreferredAnswer
{
    // -1 names the box only; 0 "Don't show this message again"; 1 "Don't show
    // this menu entry again"; 2 "Keep that answer"; 3 customText.
    int kind = 0;
    bool* checkedOut = nullptr;
    QByteArray key;
    QString customText;
    // 0 is saved; others last for the run. 1 adds "(during this session)",
    // 2 reads "Skip this warning for next operations".
    int scope = 2;
    int answer = 0; // returned when remembered (0: Ok or the default button)

    TPreferredAnswer() = default;
    explicit TPreferredAnswer(const QByteArray& key)
        : kind(-1)
        , key(key)
        , scope(-1)
    {
    }
    TPreferredAnswer(int kind, const QByteArray& key, int scope, int answer)
        : kind(kind)
        , key(key)
        , scope(scope)
        , answer(answer)
    {
    }
};

struct TMessageBoxButton
{
    QMessageBox::StandardButton id = QMessageBox::NoButton;
    QString text;        // empty keeps the standard text
    QByteArray iconName; // named icon; empty keeps the standard one, "-" removes it
    bool enabled = true;

    explicit TMessageBoxButton(QMessageBox::StandardButton id)
        : id(id)
    {
    }
    TMessageBoxButton(QMessageBox::StandardButton id, const QString& text, const QByteArray& iconName);
};

// The check box text of a preferred answer.
QString PreferredAnswerCheckText(const TPreferredAnswer& answer);

int ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                   QMessageBox::StandardButtons buttons, const QString& detail = {},
                   TPreferredAnswer* preferred = nullptr);
int ShowCriticalMessage(const QString& text, const QString& detail = {});
int ShowInformationMessage(const QString& text, QWidget* parent = nullptr);
int ShowInformationMessageWithOption(TPreferredAnswer* preferred, const QString& text, const QString& detail = {});
int ShowWarningMessage(const QString& text, const QString& detail = {}, QWidget* parent = nullptr);
int ShowWarningMessageWithOption(TPreferredAnswer* preferred, const QString& text);
int AskQuestion(const QString& text, QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                const QString& detail = {}, QWidget* parent = nullptr, const QString& title = {},
                TPreferredAnswer* preferred = nullptr);
int AskWithButtons(const QString& text, const QList<TMessageBoxButton>& buttons,
                   QMessageBox::StandardButton defaultButton, const QString& detail = {}, QWidget* parent = nullptr,
                   const QString& title = {}, TPreferredAnswer* preferred = nullptr);
bool AskOkCancel(const QString& text, int defaultOk = 1, const QString& detail = {}, QWidget* parent = nullptr);
bool AskOkCancelWithOption(TPreferredAnswer* preferred, const QString& text, int defaultOk = 1,
                           const QString& detail = {});
bool AskYesNo(const QString& text, int defaultYes = 1, const QString& detail = {}, QWidget* parent = nullptr);
bool AskYesNoWithOption(TPreferredAnswer* preferred, const QString& text, int defaultYes = 1);
bool AskContinueCancel(const QString& text, int defaultContinue = 1);
bool AskContinueCancelWithOption(TPreferredAnswer* preferred, const QString& text);

// Where the help page of a box opens; the help assistant installs itself.
using HelpPageOpener = void (*)(const QString& page);
void SetMessageBoxHelpPageOpener(HelpPageOpener opener);
