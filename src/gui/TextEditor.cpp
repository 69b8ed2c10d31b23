#include "TextEditor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace {

// What the text has for the separator before a block, where that is not
// "\n". The mark is on the block after the separator: when the user joins
// two blocks, the joined one keeps the format of the first.
constexpr int separatorText = QTextFormat::UserProperty + 1;
const QString lineFeed = QStringLiteral("\n");

// How far back from the ideal place a break looks for a space to follow.
constexpr qsizetype spaceReach = 1024;

QString separatorBefore(const QTextBlock& block) {
    const QVariant text = block.blockFormat().property(separatorText);
    return text.isValid() ? text.toString() : lineFeed;
}

bool followsSoftSeparator(const QTextBlock& block) {
    return block.isValid() && block.previous().isValid() && separatorBefore(block).isEmpty();
}

QTextBlockFormat withSeparator(QTextBlockFormat format, const QString& text) {
    if (text == lineFeed)
        format.clearProperty(separatorText);
    else
        format.setProperty(separatorText, text);
    return format;
}

void setSeparatorBefore(const QTextBlock& block, const QString& text) {
    QTextCursor(block).setBlockFormat(withSeparator(block.blockFormat(), text));
}

// The characters the document takes for the end of a block, the two
// noncharacters it uses for frames among them.
bool endsBlock(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == u'\uFDD0' || c == u'\uFDD1';
}

// Where a line longer than twice longestBlock is broken: about every
// longestBlock characters, after a space where one is near, never inside a
// surrogate pair.
std::vector<qsizetype> softBreaks(QStringView line) {
    std::vector<qsizetype> breaks;
    for (qsizetype cut = 0; line.size() - cut > 2 * TextEditor::longestBlock;) {
        qsizetype at = cut + TextEditor::longestBlock;
        qsizetype space = at;
        while (space > at - spaceReach && !line[space - 1].isSpace()) --space;
        if (space > at - spaceReach)
            at = space;
        else if (line[at - 1].isHighSurrogate())
            ++at;
        breaks.push_back(at);
        cut = at;
    }
    return breaks;
}

}  // namespace

TextEditor::TextEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    connect(document(), &QTextDocument::contentsChange, this, &TextEditor::applyChange);
}

void TextEditor::setText(const QString& text) {
    m_text = text;
    m_crlf.clear();
    m_soft.clear();
    QString shown;
    shown.reserve(text.size() + text.size() / longestBlock + 1);
    std::vector<std::pair<int, QString>> endings;  // the separators that are not "\n"
    for (qsizetype i = 0;; ++i) {
        qsizetype end = i;
        while (end < text.size() && !endsBlock(text[end])) ++end;
        const QStringView line = QStringView(text).sliced(i, end - i);
        qsizetype from = 0;
        for (const qsizetype at : softBreaks(line)) {
            shown += line.sliced(from, at - from);
            m_soft.push_back(int(shown.size()));
            endings.emplace_back(int(shown.size()), QString());
            shown += QChar::ParagraphSeparator;
            from = at;
        }
        shown += line.sliced(from);
        if (end == text.size()) break;
        i = end;
        QString ending(text[end]);
        if (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') {
            m_crlf.push_back(int(shown.size()));
            ending += text[++i];
        }
        if (ending != lineFeed) endings.emplace_back(int(shown.size()), ending);
        shown += QChar::ParagraphSeparator;
    }
    m_replacing = true;
    setPlainText(shown);
    for (const auto& [separator, ending] : endings) setSeparatorBefore(document()->findBlock(separator + 1), ending);
    document()->clearUndoRedoStacks();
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
    const auto mode = hasUnbreakableRun(m_text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode) setWordWrapMode(mode);
}

qsizetype TextEditor::textPosition(int documentPosition) const {
    const auto before = [documentPosition](const std::vector<int>& separators) {
        return std::lower_bound(separators.begin(), separators.end(), documentPosition) - separators.begin();
    };
    return documentPosition + before(m_crlf) - before(m_soft);
}

void TextEditor::findSeparators(int from, int to, std::vector<int>& crlf, std::vector<int>& soft) const {
    for (QTextBlock block = document()->findBlock(from).next(); block.isValid(); block = block.next()) {
        const int separator = block.position() - 1;
        if (separator >= to) break;
        const qsizetype size = separatorBefore(block).size();
        if (size == 2) crlf.push_back(separator);
        if (size == 0) soft.push_back(separator);
    }
}

QString TextEditor::typedText(int from, int to) const {
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    const QString shown = range.selectedText();
    QString text;
    text.reserve(shown.size());
    QTextBlock block = document()->findBlock(from);
    for (const QChar c : shown) {
        if (c != QChar::ParagraphSeparator) {
            text += c;
            continue;
        }
        block = block.next();
        text += separatorBefore(block);
    }
    return text;
}

// Every character of the text is one position of the document but for the
// separators that stand for "\r\n" or nothing, so the document's change maps
// onto the text's.
void TextEditor::applyChange(int position, int removed, int added) {
    if (m_replacing) return;
    const qsizetype from = textPosition(position);
    const qsizetype to = textPosition(position + removed);
    std::vector<int> crlf, soft;
    findSeparators(position, position + added, crlf, soft);
    const auto update = [&](std::vector<int>& separators, const std::vector<int>& found) {
        const auto first = std::lower_bound(separators.begin(), separators.end(), position);
        const auto last = std::lower_bound(first, separators.end(), position + removed);
        for (auto later = separators.erase(first, last); later != separators.end(); ++later) *later += added - removed;
        separators.insert(std::lower_bound(separators.begin(), separators.end(), position), found.begin(), found.end());
    };
    update(m_crlf, crlf);
    update(m_soft, soft);

    const qsizetype documentLength = document()->characterCount() - 1;  // without its final separator
    const QString inserted = typedText(position, position + added);
    if (to <= m_text.size()) m_text.replace(from, to - from, inserted);
    if (to > m_text.size() || m_text.size() != documentLength + qsizetype(m_crlf.size()) - qsizetype(m_soft.size())) {
        // A change that reaches past the text's end (the document reports
        // its final separator with some of them): take the document whole.
        m_crlf.clear();
        m_soft.clear();
        findSeparators(0, int(documentLength), m_crlf, m_soft);
        m_text = typedText(0, int(documentLength));
    } else if (to == from && inserted.isEmpty()) {
        return;  // only the blocks the text is shown in changed
    }
    chooseWrapMode();
    emit textEdited(m_text);
}

void TextEditor::insertTyped(const std::function<void()>& insert) {
    QTextCursor edit(document());
    edit.beginEditBlock();
    const int start = textCursor().selectionStart();
    insert();
    const int end = textCursor().position();
    // A new block takes the format of the one it is typed into, and with it
    // a mark that belongs to the separator before that one.
    for (QTextBlock block = document()->findBlock(start).next(); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (separatorBefore(block) != lineFeed) setSeparatorBefore(block, lineFeed);
    }
    splitLongBlocks(start, end);
    edit.endEditBlock();
    ensureCursorVisible();
}

void TextEditor::splitLongBlocks(int from, int to) {
    std::vector<QTextBlock> longBlocks;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.length() - 1 > 2 * longestBlock) longBlocks.push_back(block);
    }
    for (const QTextBlock& block : longBlocks) {
        const std::vector<qsizetype> breaks = softBreaks(block.text());
        QTextCursor cursor(document());
        // From the last break back, so that the earlier ones stay where
        // they are.
        for (auto at = breaks.rbegin(); at != breaks.rend(); ++at) {
            cursor.setPosition(block.position() + int(*at));
            cursor.insertBlock(withSeparator(cursor.blockFormat(), QString()));
        }
    }
}

void TextEditor::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool afterPaste = std::exchange(m_pasted, false);
    if (key == Qt::Key_Tab && modifiers == Qt::ControlModifier) {
        insertPlainText(QStringLiteral("\t"));
        return;
    }
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection() && modifiers == Qt::NoModifier) {
        // A soft separator is not in the text: Backspace and Delete next to
        // one take the character beyond it.
        if (key == Qt::Key_Backspace && cursor.atBlockStart() && followsSoftSeparator(cursor.block())) {
            cursor.movePosition(QTextCursor::PreviousCharacter);
            cursor.deletePreviousChar();
            setTextCursor(cursor);
            return;
        }
        if (key == Qt::Key_Delete && cursor.atBlockEnd() && followsSoftSeparator(cursor.block().next())) {
            cursor.movePosition(QTextCursor::NextCharacter);
            cursor.deleteChar();
            setTextCursor(cursor);
            return;
        }
    }
    // A new line, a character typed into a block that it makes too long,
    // and the first character typed after a paste go through insertTyped;
    // other characters keep the editor's own undo steps, one for a run of
    // typing. The document would add typing to the paste before it, so that
    // one undo took both.
    const bool typesCharacter = !event->text().isEmpty() && event->text().front().isPrint();
    if (key == Qt::Key_Return || key == Qt::Key_Enter ||
        (typesCharacter && (afterPaste || cursor.block().length() - 1 >= 2 * longestBlock))) {
        insertTyped([&] { QPlainTextEdit::keyPressEvent(event); });
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TextEditor::insertFromMimeData(const QMimeData* source) {
    insertTyped([&] { QPlainTextEdit::insertFromMimeData(source); });
    m_pasted = true;
}

// A copy holds the text as it is, whatever the blocks it is shown in.
QMimeData* TextEditor::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const qsizetype from = textPosition(cursor.selectionStart());
    auto* data = new QMimeData;
    data->setText(m_text.mid(from, textPosition(cursor.selectionEnd()) - from));
    return data;
}
