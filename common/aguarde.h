#pragma once

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TFormAguarde;
}

// The small "Aguarde!" window a long operation shows while it keeps the window thread busy.
class TFormAguarde : public QWidget
{
    Q_OBJECT

public:
    explicit TFormAguarde(QWidget *parent = nullptr);
    ~TFormAguarde() override;

    void SetTexto(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    std::unique_ptr<Ui::TFormAguarde> ui;
};
