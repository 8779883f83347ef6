/*
 * Asks whether to print all lines or just the selected ones, builds the index report and passes it
 * to the preview or the mail program. SetEMAIL decides which of the two buttons is visible; both
 * run ImprimirClick, where m_email picks the destination. The database and the line list are held
 * by reference and must outlive the dialog, while the selection is a copy.
 */
#include "browser/UAbreRelIndice.h"
#include "ui_UAbreRelIndice.h"

#include "browser/reports/MolduraTEC.h"
#include "browser/reports/URelIndice.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"

#include <QApplication>
#include <QScopeGuard>

TfrmAbreRelIndice::TfrmAbreRelIndice(Connection &db, const QList<BuscaIndice::Linha> &linhas,
                                     const QSet<int> &selecionadas, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAbreRelIndice>()), m_db(db), m_linhas(linhas),
      m_selecionadas(selecionadas)
{
    ui->setupUi(this);
    // A selection of several lines is what the user wants printed, most likely.
    (m_selecionadas.size() > 1 ? ui->rbSelecionadas : ui->rbTodas)->setChecked(true);
    connect(ui->btnImprimir, &QAbstractButton::clicked, this, &TfrmAbreRelIndice::ImprimirClick);
    connect(ui->btnEmail, &QAbstractButton::clicked, this, &TfrmAbreRelIndice::ImprimirClick);
    // Print mode is the starting state; a caller wanting mail switches afterwards.
    SetEMAIL(false);
}

TfrmAbreRelIndice::~TfrmAbreRelIndice() = default;

void TfrmAbreRelIndice::SetEMAIL(bool email)
{
    m_email = email;
    ui->btnEmail->setVisible(email);
    ui->btnImprimir->setVisible(!email);
    (email ? ui->btnEmail : ui->btnImprimir)->setDefault(true);
}

void TfrmAbreRelIndice::ImprimirClick()
{
    const bool somente = ui->rbSelecionadas->isChecked();
    if (somente && m_selecionadas.isEmpty()) {
        Dialogs::information(this, windowTitle(), QStringLiteral("Não existe Linhas selecionadas"));
        return;
    }
    try {
        // Declared outside the inner block so that the report outlives the wait cursor, which is
        // gone before the preview opens.
        std::unique_ptr<TqrIndice> qrIndice;
        {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restaura = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
            qrIndice = std::make_unique<TqrIndice>(m_db, m_linhas, somente, m_selecionadas);
        }
        if (m_email)
            MolduraTEC::EnviaEmail(qrIndice->report(), QStringLiteral("[TEC] - Indice"));
        else
            MolduraTEC::Mostra(qrIndice->report(), this);
    } catch (const TecError &erro) {
        Dialogs::critical(this, QStringLiteral("VELMORA"), erro.message());
        return;
    }
    // Reached only when no TecError was caught; after an error the dialog stays open for another
    // try.
    accept();
}
