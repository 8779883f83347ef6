#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFormCalendario;
}

// A month calendar with week numbers; any key closes it.
class TFormCalendario : public QDialog
{
    Q_OBJECT

public:
    explicit TFormCalendario(QWidget *parent = nullptr);
    ~TFormCalendario() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<Ui::TFormCalendario> ui;
};
