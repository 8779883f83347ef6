#pragma once

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class MoedasBusca;
}
class Connection;
class TFrameMoedas;

// The search dialog of the rate browser: a period and a currency. Each "Selecionar" runs the
// browser's search and the dialog stays open for more; when it closes it hands its two dates
// back, searched or not.
class TMoedasBusca : public QDialog
{
    Q_OBJECT
public:
    // Fills the currency lists. Throws TecError.
    TMoedasBusca(Connection &db, const QDate &inicio, const QDate &fim, QWidget *parent = nullptr);
    ~TMoedasBusca() override;

    using SqlBusca =
        std::function<void(const QString &codigo, const QDate &inicio, const QDate &fim)>;
    void SetOnSqlBusca(SqlBusca busca) { m_busca = std::move(busca); }
    void SetDtInicial(const QDate &data) { m_dtInicial = data; }
    void SetDtFinal(const QDate &data) { m_dtFinal = data; }
    QDate DtInicial() const { return m_dtInicial; }
    QDate DtFinal() const { return m_dtFinal; }

    TFrameMoedas *FrameMoedas1() const;

public slots:
    void BtnExecutaClick();
    void BitBtn1Click();
    void done(int result) override;

private:
    std::unique_ptr<Ui::MoedasBusca> ui;
    SqlBusca m_busca;
    QDate m_dtInicial;
    QDate m_dtFinal;
};
