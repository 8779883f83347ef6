#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class ImpressaoNotas;
class QTabWidget;
class QTextEdit;
class QUrl;
class QWidget;
class Tdm1;
namespace Ui {
class FormAladi;
}

// The tariff preferences that the ALADI agreements grant to the current tariff line: one tab
// per partner country with its text and the margins of the current year; the regional
// preference (country 7) last, without margins.
class TFormAladi : public QDialog
{
    Q_OBJECT
public:
    // `ano`: the year whose margins show (the current one outside tests).
    explicit TFormAladi(Tdm1 &dm, QWidget *parent = nullptr, int ano = 0);
    ~TFormAladi() override;

    void SetTitulo(const QString &titulo);
    QString Titulo() const;
    QTabWidget *PageControl() const;

    // "x" + the last three digits of the year: 2011 gives x011.
    static QString ColunaDoAno(int ano);

public slots:
    void btnImprimirClick();
    void btnEmailClick();
    void HyperLinkEvent(const QUrl &link);

private:
    void CarregarDados(const QString &posicao);
    void CarregarAliquotas();
    QWidget *CriarAba(const QString &caption);
    QTextEdit *CriarRichEdit(QWidget *aba);
    void DesenharDescricaoPais(QTextEdit *viewer, const QString &texto);
    void DesenharTabelaConvergencia(QTextEdit *viewer, const QString &posicao, int pais);
    void MontarCabecalhoConvergencia(QTextEdit *viewer);
    void AdicionarLinha(QTextEdit *viewer, const QString &mensagem, const QString &margem);
    QTextEdit *viewerAtivo() const;

    std::unique_ptr<Ui::FormAladi> ui;
    Tdm1 &m_dm;
    int m_ano;
    std::unique_ptr<ImpressaoNotas> m_impressao;
};

// Shows the agreements window of the current line, modally, titled "OBS do ACORDO - " and the
// position.
void AbrirAcordos(Tdm1 &dm, QWidget *parent);
