#pragma once

#include "browser/FaixaDePosicoes.h"
#include "browser/TecInternacional.h"

#include <QDialog>
#include <memory>

namespace Ui {
class AbreRelInternacional;
}
class Connection;
class TfrmInternacional;

// The print dialog of the English and Spanish tariff: the window's current position, a range
// or a list of positions, printed to the preview or, in mail mode, mailed as a PDF.
class TAbreRelInternacional : public QDialog
{
    Q_OBJECT
public:
    TAbreRelInternacional(Connection &db, TfrmInternacional &pai, bool email,
                          QWidget *parent = nullptr);
    ~TAbreRelInternacional() override;

    // The rows of the chosen records, from the window's language table; `ok` is false when the
    // choice is not valid (the user was told) or the collection was cancelled.
    QList<TecInternacional::Linha> Coleta(bool &ok);

public slots:
    void ImprimirClick();
    void FecharClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Escolha
    {
        Atual,
        Intervalo,
        Lista
    };
    void escolhe(Escolha escolha);

    std::unique_ptr<Ui::AbreRelInternacional> ui;
    std::unique_ptr<FaixaDePosicoes> m_faixa;
    Connection &m_db;
    TfrmInternacional &m_pai;
    bool m_email;
    bool m_coletando = false;
    bool m_cancela = false;
};
