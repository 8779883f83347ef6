/*
 * Edits one debit in a modal dialog and hands it to the worksheet's debit storage. The text and
 * amount are checked by Debitos::confere, written by DebitosPlanilha::Grava and announced by the
 * gravado signal while the dialog is still open. m_tag steers both ends: 2 fills the fields from
 * the current debit at construction, 1 marks the write as a new debit and lets the dialog stay
 * open for another.
 */
#include "calculator/uItemDiversos.h"

#include "calculator/Controles.h"
#include "calculator/DebitosPlanilha.h"
#include "calculator/Dravik.h"
#include "calculator/JanelaPlanilha.h"
#include "calculator/LinhasTrabalho.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uDescricao.h"
#include "platform/Dialogs.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uItemDiversos.h"

#include <QKeyEvent>
#include <QShortcut>

TfrmItemDiversos::TfrmItemDiversos(TdmCalculo &dm, int planilha, int tag, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmItemDiversos>()), m_dm(dm), m_planilha(planilha),
      m_tag(tag)
{
    ui->setupUi(this);
    BordaFixa(this);
    Controles::maiusculas(ui->edtDesc);
    ui->edttotal->setAceitaNegativo(true); // a debit may be a credit
    JanelaPlanilha::Clique(this, ui->btngravar, &TfrmItemDiversos::btngravarClick);
    JanelaPlanilha::Clique(this, ui->sbBusca, &TfrmItemDiversos::sbBuscaClick);
    connect(ui->btncancelitem, &QAbstractButton::clicked, this, &QDialog::reject);
    // F2 clicks the button instead of calling the slot, so it takes the same route that Clique set
    // up for the mouse.
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, ui->sbBusca,
            &QAbstractButton::click);
    // eventFilter has to see Enter before QDialog does, because QDialog would answer it by
    // pressing its default button.
    for (QWidget *campo :
         {static_cast<QWidget *>(ui->edtDesc), static_cast<QWidget *>(ui->edttotal)})
        campo->installEventFilter(this);
    if (m_tag == 2) {
        const SqlDataset &d = m_dm.tbDiversosAtu();
        ui->edtDesc->setText(LinhasTrabalho::texto(d, "Descricao"));
        ui->edttotal->setValor(LinhasTrabalho::numero(d, "ValorBR"));
    }
}

TfrmItemDiversos::~TfrmItemDiversos() = default;

// Enter moves from the description to the value, and in the value saves a complete debit.
bool TfrmItemDiversos::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (watched == ui->edtDesc)
                ui->edttotal->setFocus(Qt::TabFocusReason);
            else if (!ui->edtDesc->text().trimmed().isEmpty() && !ui->edttotal->vazio())
                ui->btngravar->click();
            // Enter is consumed even when the debit is incomplete and nothing was saved, so it
            // goes no further.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmItemDiversos::limpa()
{
    ui->edtDesc->clear();
    ui->edttotal->setValor(0);
}

void TfrmItemDiversos::btngravarClick()
{
    // The fitted text is both checked and stored, so confere judges the same description that
    // Grava receives.
    const QString descricao = Controles::cabe(ui->edtDesc->text(), Debitos::kLarguraDescricao);
    const double valor = ui->edttotal->valor();
    const QString falta = Debitos::confere(descricao, valor);
    if (!falta.isEmpty()) {
        Dialogs::critical(this, kTituloAplicacao, falta);
        (descricao.trimmed().isEmpty() ? static_cast<QWidget *>(ui->edtDesc)
                                       : static_cast<QWidget *>(ui->edttotal))
            ->setFocus();
        return;
    }
    DebitosPlanilha::Grava(m_dm, m_tag == 1, m_planilha, descricao, valor,
                           Debitos::Forma::AdicaoUnica);
    // Emitted before the question below, so a listener can update its total while the user is
    // still deciding.
    emit gravado();
    // With any tag but 1 the question is skipped, outro stays false and the dialog closes.
    const bool outro =
        m_tag == 1 &&
        Dialogs::question(this, kTituloAplicacao,
                          QStringLiteral("Inclusão concluída com sucesso!\rDeseja incluir novo "
                                         "item?")) == QMessageBox::Yes;
    limpa();
    if (outro)
        ui->edtDesc->setFocus();
    else
        accept();
}

void TfrmItemDiversos::sbBuscaClick()
{
    {
        // The inner scope destroys the search dialog first; its choice comes back through the
        // shared m_dm.DescricaoDebito.
        TfrmDescricoes descricoes(m_dm, this);
        descricoes.exec();
    }
    ui->edtDesc->setText(Controles::cabe(m_dm.DescricaoDebito, Debitos::kLarguraDescricao));
}
