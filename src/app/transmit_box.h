// The transmit text box Memo1, from whose start the refill takes one
// character per block. A text of one very long line would make every take
// lay that whole line out again (a quarter of a second for 1 MiB), so the
// box holds a long line in pieces of at most kPieceLength characters, each
// its own paragraph of the document, joined by marked breaks that are no
// part of the text: a take then lays out one piece only, whatever the box
// holds. The text reads back without them, and a take drops a break
// without using up a character.
#pragma once

#include <QPlainTextEdit>
#include <QString>

class QKeyEvent;
class QMimeData;
class QTextCursor;

namespace glacitype {

class TransmitBox : public QPlainTextEdit {
 public:
  // Characters in one piece of a long line, at most; a piece ends after a
  // space if one lies in its second half, so it ends where lines wrap.
  static constexpr qsizetype kPieceLength = 512;

  explicit TransmitBox(QWidget* parent);

  // Replaces the whole text; the caret stands at the start.
  void SetTransmitText(const QString& text);
  // Replaces the selection with `text`; the caret follows it.
  void InsertTransmitText(const QString& text);
  // The text, every line break as "\n".
  QString TransmitText() const;
  // The text between two positions of the document, likewise.
  QString TextBetween(int from, int to) const;
  // Removes the joins at the start of the document, so that its first
  // character is the first character of the text.
  void DropLeadingJoins();

 protected:
  // Pasted and dropped text is broken into pieces too; copied, cut and
  // dragged text is the text without the joins.
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Insert(QTextCursor& cursor, const QString& text);
};

}  // namespace glacitype
