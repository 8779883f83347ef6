#pragma once

#include <QDate>
#include <QDialog>
#include <QList>
#include <memory>
#include <optional>

namespace Ui {
class frmParidade;
}
class Connection;
class Tdm1;

// Converting an amount between two currencies through the real, at the customs rates of a day.
namespace Paridade {

// A quotation day may be today or tomorrow, or any day before.
bool DataValida(const QDate &data, const QDate &hoje);
// The central-bank code of a currency number: three digits with leading zeros.
QString Codigo(int cod);
// A rate as the converter uses it: rounded to four decimals (half to even).
double Taxa(double fator);
// The amount times the origin rate over the destination rate; nothing when either rate is no
// positive number.
std::optional<double> Converte(double valor, double origem, double destino);

// The rates in reais of two currencies (by code) on a day, each as Taxa gives it; a rate that is
// missing, or whose text is no number, is nothing.
struct Cotacoes
{
    bool algumaLinha = false; // any rate of either currency on that day
    std::optional<double> origem;
    std::optional<double> destino;
};
// Throws TecError when the query fails.
Cotacoes Le(Connection &db, const QString &origem, const QString &destino, const QDate &dia);

} // namespace Paridade

// The parity converter window.
class TfrmParidade : public QDialog
{
    Q_OBJECT
public:
    // Fills the currency lists. Throws TecError.
    explicit TfrmParidade(Tdm1 &dm, QWidget *parent = nullptr);
    ~TfrmParidade() override;

    double Resultado() const;

public slots:
    void btncalculaClick();
    void btnLimpaClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void habilita(bool sim);
    void focaValor();
    void recusa(QWidget *campo, const QString &mensagem);

    std::unique_ptr<Ui::frmParidade> ui;
    Tdm1 &m_dm;
    QList<int> m_origem;  // the currency number of each entry of cbDe
    QList<int> m_destino; // and of cbPara
};
