/*
 * Shows a worksheet's debits and keeps their total current. The worksheet's id lives in edtID, so
 * SetPlanilha has to run before a debit is opened. SomaTotal runs after each change, always over
 * the data module's rows.
 */
#include "calculator/uDiversos.h"

#include "calculator/DebitosPlanilha.h"
#include "calculator/Dravik.h"
#include "calculator/JanelaPlanilha.h"
#include "calculator/uDMCalculo.h"
#include "calculator/uItemDiversos.h"
#include "platform/dataset/SqlDataset.h"
#include "ui_uDiversos.h"

#include <QShowEvent>

TfrmDiversos::TfrmDiversos(TdmCalculo &dm, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDiversos>()), m_dm(dm)
{
    ui->setupUi(this);
    BordaFixa(this);
    DebitosPlanilha::PreparaGrade(m_dm, ui->DBGrid1, QStringLiteral("VALOR"));
    JanelaPlanilha::Clique(this, ui->btnNovo, &TfrmDiversos::btnNovoClick);
    JanelaPlanilha::Clique(this, ui->btnAltItem, &TfrmDiversos::btnAltItemClick);
    JanelaPlanilha::Clique(this, ui->btnExcItem, &TfrmDiversos::btnExcItemClick);
}

TfrmDiversos::~TfrmDiversos() = default;

void TfrmDiversos::SetPlanilha(int id)
{
    ui->edtID->setText(QString::number(id));
}

int TfrmDiversos::planilha() const
{
    // Empty or non-numeric text gives 0.
    return ui->edtID->text().toInt();
}

void TfrmDiversos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window, and
    // need no new sum.
    if (!event->spontaneous())
        Protege(this, [this] { SomaTotal(); });
}

void TfrmDiversos::SomaTotal()
{
    ui->edtTotal->setValor(DebitosPlanilha::Total(m_dm));
}

void TfrmDiversos::abreItem(int tag)
{
    // The tag is 1 for a new debit and 2 for a change. The total follows each save while the form
    // is open, and once more after it closes.
    TfrmItemDiversos item(m_dm, planilha(), tag, this);
    connect(&item, &TfrmItemDiversos::gravado, this,
            [this] { Protege(this, [this] { SomaTotal(); }); });
    item.exec();
    SomaTotal();
}

void TfrmDiversos::btnNovoClick()
{
    abreItem(1);
}

void TfrmDiversos::btnAltItemClick()
{
    const SqlDataset &d = m_dm.tbDiversosAtu();
    if (d.isActive() && !d.isEmpty())
        abreItem(2);
}

void TfrmDiversos::btnExcItemClick()
{
    DebitosPlanilha::Exclui(m_dm);
    SomaTotal();
}
