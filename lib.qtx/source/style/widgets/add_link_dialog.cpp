#include "lib.qtx/source/style/widgets/add_link_dialog.h"

#include "foundation/patterns/regex.h"
#include "lib.qtx/source/widgets/widget_utilities.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocumentFragment>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

TAddLinkDialog::TAddLinkDialog(QTextEdit* edit, QWidget* parent)
    : TDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , m_edit(edit)
{
    setObjectName(QStringLiteral("AddLinkDialog"));
    setWindowTitle(tr("Insert Link", "dialog to add a URL link to a HTML document"));
    resize(387, 112);
    setModal(true);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_titleInput = new QLineEdit(this);
    m_titleInput->setObjectName(QStringLiteral("titleInput"));
    m_titleInput->setMinimumWidth(337);
    m_titleInput->setWhatsThis(tr("The text that calls the Internet link, when clicked."));
    auto* titleLabel = new QLabel(tr("Title:"), this);
    titleLabel->setBuddy(m_titleInput);
    form->addRow(titleLabel, m_titleInput);
    m_urlInput = new QLineEdit(this);
    m_urlInput->setObjectName(QStringLiteral("urlInput"));
    m_urlInput->setWhatsThis(tr("The Internet link that is called when the above text is clicked."));
    auto* urlLabel = new QLabel(tr("URL:"), this);
    urlLabel->setBuddy(m_urlInput);
    form->addRow(urlLabel, m_urlInput);
    layout->addLayout(form);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);
    setupButtonBox(m_buttonBox, 0, false);
    ShareWhatsThisWithBuddies(this, false);
}

TAddLinkDialog::~TAddLinkDialog() = default;

int TAddLinkDialog::execForSelection()
{
    if (m_edit && m_edit->textCursor().hasSelection()) {
        const QTextCursor cursor = m_edit->textCursor();
        m_titleInput->setText(cursor.selection().toPlainText());
        static const QRegularExpression kHref(QStringLiteral("href=\"(.+?)\""),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = kHref.match(cursor.selection().toHtml());
        m_urlInput->setText(match.hasMatch() ? match.captured(1) : QString());
        m_urlInput->setFocus();
    } else {
        m_titleInput->setFocus();
    }
    const int result = exec();
    if (m_edit)
        m_edit->setFocus();
    return result;
}

QString TAddLinkDialog::LinkHtml(const QString& title, const QString& url)
{
    // Both come from the user: a "<" or "&" must stay text, a quote must not
    // end the attribute.
    return QStringLiteral("<a href=\"") + NormalizeUrl(url).toHtmlEscaped() + QStringLiteral("\">") +
           title.toHtmlEscaped() + QStringLiteral("</a>");
}

void TAddLinkDialog::accept()
{
    const QString title = m_titleInput->text();
    if (!title.isEmpty() && m_edit)
        m_edit->insertHtml(LinkHtml(title, m_urlInput->text()));
    m_titleInput->clear();
    m_urlInput->clear();
    TDialog::accept();
}
