#pragma once

#include <QDate>
#include <QWidget>
#include <memory>

namespace Ui {
class FrameMoedaData;
}
class QButtonGroup;

// A period of two dates, chosen as the current day, the last week, month or year, or typed.
class TFrameMoedaData : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameMoedaData(QWidget *parent = nullptr);
    ~TFrameMoedaData() override;

    // DataInicial := today - days, DataFinal := today.
    void SetDate(int days);
    // The choice of the radio group, when there is one ("Atual": both dates today).
    void AplicaEscolha();

    QDate DataInicial() const;
    QDate DataFinal() const;
    void SetDataInicial(const QDate &data);
    void SetDataFinal(const QDate &data);

signals:
    void Selecionado();

private:
    void limpaEscolha();

    std::unique_ptr<Ui::FrameMoedaData> ui;
    QButtonGroup *m_escolha = nullptr; // owned by the frame
};
