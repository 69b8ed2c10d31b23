#pragma once
// The text to speak. A plain-text editor that keeps the text exactly as it
// was given and typed: no-break spaces, line and paragraph separators and
// carriage returns stay what they are, where the document itself would hand
// them back as spaces and line feeds. Edits are applied to that text where
// they happen, so a keystroke costs as little in a long text as in a short
// one. Tab moves the focus on; Ctrl+Tab types a tab.
//
// Blocks of the document are divided by one separator character; the format
// of the block after it says what the text has there when that is not "\n":
// "\r\n", "\r", U+2029, or nothing. Nothing is a "soft" separator: the document lays out a
// whole block again on every change to it, so a line of the text far longer
// than a screenful is shown as several blocks of about longestBlock
// characters each. Formats go with the blocks through undo and redo, and the
// editor maps every position and copied selection past the separators.
#include <QPlainTextEdit>
#include <functional>
#include <vector>

class TextEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TextEditor(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // Replaces the whole text; no textEdited.
    void setText(const QString& text);

    // Words longer than this leave no room for a line break at a word
    // boundary: with one in the text, lines break anywhere, which keeps the
    // layout linear in the text.
    static constexpr qsizetype longestWord = 1000;
    static bool hasUnbreakableRun(const QString& text);
    // A line up to twice this long is one block; a longer one is shown in
    // blocks of about this length, broken after a space where one is near.
    static constexpr int longestBlock = 16384;

signals:
    void textEdited(const QString& text);  // by the user

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void applyChange(int position, int removed, int added);
    void chooseWrapMode();
    // Where in the text a position of the document lies.
    qsizetype textPosition(int documentPosition) const;
    // The text that the document holds in [from, to).
    QString typedText(int from, int to) const;
    // Records the separators in [from, to) that stand for "\r\n" or for
    // nothing, in order.
    void findSeparators(int from, int to, std::vector<int>& crlf, std::vector<int>& soft) const;
    // Runs an edit of the user's that may add separators, as one step:
    // every separator it adds is a line break of the text, whatever the
    // block it lands in, and the blocks it makes too long are broken.
    void insertTyped(const std::function<void()>& insert);
    // Breaks the blocks in [from, to] longer than twice longestBlock, as part
    // of the edit just made (one undo step with it).
    void splitLongBlocks(int from, int to);

    QString m_text;
    // The positions of the separators that stand for two characters of the
    // text ("\r\n") or for none (soft ones), in order: they map the
    // document onto the text.
    std::vector<int> m_crlf;
    std::vector<int> m_soft;
    bool m_replacing = false;
    bool m_pasted = false;  // nothing has been typed since the last paste
};
