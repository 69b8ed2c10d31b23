#include "TextEditor.h"

#include <QKeyEvent>
#include <algorithm>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The document's text: its blocks end in U+2029, the line break the user
// typed or pasted.
QString typedText(QString documentText) {
    return documentText.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

}  // namespace

TextEditor::TextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, &TextEditor::applyChange);
}

void TextEditor::setText(const QString& text) {
    m_text = text;
    m_crlf.clear();
    for (qsizetype i = 0, position = 0; i < text.size(); ++i, ++position) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            m_crlf.push_back(int(position));
            ++i;
        }
    }
    m_replacing = true;
    setPlainText(text);
    m_replacing = false;
    chooseWrapMode();
}

bool TextEditor::hasUnbreakableRun(const QString& text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > longestWord) return true;
    }
    return false;
}

void TextEditor::chooseWrapMode() {
    const auto mode = hasUnbreakableRun(m_text) ? QTextOption::WrapAnywhere
                                                 : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode) setWordWrapMode(mode);
}

qsizetype TextEditor::textPosition(int documentPosition) const {
    return documentPosition + (std::lower_bound(m_crlf.begin(), m_crlf.end(), documentPosition) - m_crlf.begin());
}

// Every character of the text is one position of the document but for the
// "\r\n" pairs, so the document's change maps onto the text's.
void TextEditor::applyChange(int position, int removed, int added) {
    if (m_replacing) return;
    QTextCursor inserted(document());
    inserted.setPosition(position);
    inserted.setPosition(position + added, QTextCursor::KeepAnchor);
    const qsizetype from = textPosition(position);
    const qsizetype to = textPosition(position + removed);
    const auto first = std::lower_bound(m_crlf.begin(), m_crlf.end(), position);
    const auto last = std::lower_bound(first, m_crlf.end(), position + removed);
    for (auto later = m_crlf.erase(first, last); later != m_crlf.end(); ++later) *later += added - removed;

    const qsizetype documentLength = document()->characterCount() - 1;  // without its final separator
    if (to <= m_text.size()) m_text.replace(from, to - from, typedText(inserted.selectedText()));
    if (to > m_text.size() || m_text.size() != documentLength + qsizetype(m_crlf.size())) {
        // A change that reaches past the text's end (the document reports
        // its final separator with some of them): take the document whole.
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        m_text = typedText(all.selectedText());
        m_crlf.clear();
    }
    chooseWrapMode();
    emit textEdited(m_text);
}

void TextEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\t"));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
