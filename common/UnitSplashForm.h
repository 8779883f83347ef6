#pragma once

#include <QString>
#include <QWidget>
#include <memory>

namespace Ui {
class TSplashForm;
}

// The start-up window: a picture, the step the program is at and a progress gauge. The program
// keeps the window thread busy while it connects, so every change is painted at once.
class TSplashForm : public QWidget
{
    Q_OBJECT

public:
    explicit TSplashForm(QWidget *parent = nullptr);
    ~TSplashForm() override;

    void Progress(int maximum, int position);
    // The gauge and, when not empty, the text of one step, painted together.
    void Progress(int maximum, int position, const QString &text);
    // An equal text changes nothing, not even a repaint.
    void SetTexto(const QString &text);

    // The splash the program block created and has not freed yet, or null. The tariff data
    // module feeds it while it connects.
    static TSplashForm *Current();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void repintaEtapa();

    std::unique_ptr<Ui::TSplashForm> ui;
    QString m_texto;
};
