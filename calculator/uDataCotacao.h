#pragma once

#include <QDialog>
#include <memory>

class TdmCalculo;
namespace Ui {
class TfrmData;
}

// The quotation date of a worksheet, or rates typed by the user: the dollar rate and at most one
// other currency with its rate. Typed rates go into the working header (COTACAOUSD, SWIFT,
// COTACAOME) when both are valid; the caller puts DataCotacao() into its quotation-date box
// ("99/99/9999" for typed rates).
class TfrmData : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmData(TdmCalculo &dm, QWidget *parent = nullptr);
    ~TfrmData() override;

    // The caller's worksheet: its quotation-date text and header rates.
    void Prepara(const QString &dataCotacao, double cotacaoUsd, const QString &swift,
                 double cotacaoMe);
    // After Ok: the date as dd/mm/yyyy, or "99/99/9999" for typed rates.
    const QString &DataCotacao() const { return m_data; }

public slots:
    void rbDataClick();
    void moeda2Change();
    void moeda2ButtonClick();
    void btnOkClick();

private:
    bool confereDigitadas();

    std::unique_ptr<Ui::TfrmData> ui;
    TdmCalculo &m_dm;
    QString m_data;
};
