/*
 * Prints or mails the currency report for the rows chosen in the window. The mode is read once
 * from the shared Tdm1 at construction and decides which button is visible and what imprimeClick
 * does with the report. Closing the window clears the shared flag, so mail mode lasts for one
 * window only.
 */
#include "browser/FrmMoedasRel.h"
#include "ui_FrmMoedasRel.h"

#include "browser/DataForm.h"
#include "browser/FrmMoedas.h"
#include "browser/OpcoesMoedas.h"
#include "browser/reports/RepMoedas.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/report/Report.h"

#include <QApplication>
#include <QScopeGuard>

TMoedasRel::TMoedasRel(Tdm1 &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::MoedasRel>()), m_dm(dm), m_modoEmail(dm.ModoEmail)
{
    ui->setupUi(this);
    ui->Opcoes->SetRelatorio();
    // Mail mode shows the mail button in the print button's place.
    ui->imprime->setVisible(!m_modoEmail);
    ui->BitBtn4->setVisible(m_modoEmail);
    // Both buttons run the same slot, which tells printing from mailing by m_modoEmail and not by
    // the button.
    connect(ui->imprime, &QAbstractButton::clicked, this, &TMoedasRel::imprimeClick);
    connect(ui->BitBtn4, &QAbstractButton::clicked, this, &TMoedasRel::imprimeClick);
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, &QDialog::reject);
}

TMoedasRel::~TMoedasRel() = default;

TOpcoesMoedas *TMoedasRel::Opcoes() const
{
    return ui->Opcoes;
}

void TMoedasRel::imprimeClick()
{
    const Moedas::Opcao opcao = ui->Opcoes->Opcao();
    // Without a browser the selection is empty, and ConfereOpcao judges it like any other.
    const QSet<int> selecionadas = m_browser ? m_browser->Selecionadas() : QSet<int>();
    const QStringList lista = ui->Opcoes->Lista();
    const QString problema = Moedas::ConfereOpcao(opcao, selecionadas, lista);
    if (!problema.isEmpty()) {
        Dialogs::warning(this, windowTitle(), problema);
        return;
    }
    try {
        const QList<QVariantMap> linhas =
            m_dataset ? Moedas::Linhas(*m_dataset, opcao, selecionadas, lista)
                      : QList<QVariantMap>();
        RepMoedas::Relatorio relatorio(m_dm.dbt_tec(), TextoPeriodo, linhas);
        if (m_modoEmail) {
            relatorio.EnviaEmail();
        } else {
            {
                // The inner block limits the wait cursor to the preparation: it is restored before
                // the preview opens, and also when Prepara throws.
                QApplication::setOverrideCursor(Qt::WaitCursor);
                const auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
                relatorio.Prepara();
            }
            RepMoedas::Mostra(relatorio.report(), RepMoedas::TituloRelatorio, this,
                              &relatorio.linhas());
        }
    } catch (const TecError &erro) {
        // The window stays open on failure and m_modoEmail is unchanged, so another try uses the
        // same mode.
        Dialogs::critical(this, windowTitle(), erro.message());
        return;
    }
    accept();
}

// accept() and reject() both end here, so the flag is cleared however the window closes.
void TMoedasRel::done(int result)
{
    m_dm.ModoEmail = false;
    QDialog::done(result);
}
