#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmPos;
}

// The position entry of the favourites window ("Digite a posição desejada").
class TfrmPos : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPos(QWidget *parent = nullptr);
    ~TfrmPos() override;

    // The confirmed text; empty when the dialog was closed any other way.
    QString Texto() const { return m_texto; }

    // The key rule of the box: Backspace takes the last character; a digit is appended (a "."
    // before it after 4 or 7 characters, nothing past 10); then a text ending in its dot (5 or
    // 8 characters) loses it.
    static QString Digita(const QString &texto, int key, const QString &digitado);

    // Shows the dialog modally; the confirmed text or empty.
    static QString Pergunta(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConfirmaClick();

    std::unique_ptr<Ui::TfrmPos> ui;
    QString m_texto;
};
