-- Schema of database tec.
--
-- Run with database tec selected. Every statement is idempotent, so the file can be loaded
-- again over an existing installation without losing rows.
--
-- All tables are MyISAM: updates replace reference tables file by file and the backup copies
-- the personal tables as files. Texts are utf8mb4 with utf8mb4_unicode_ci so that searches
-- ignore letter case and accents.
--
-- Column names keep the spelling the programs use. MariaDB compares column names without
-- regard to case, so tec.ObsII and tec.obsii are the same column.
--
-- Every non-key column may be NULL: programs post partial rows (favourites, the tip flag,
-- new worksheet rows) and treat NULL as empty.

SET NAMES utf8mb4 COLLATE utf8mb4_unicode_ci;
SET default_storage_engine = MyISAM;

-- ---------------------------------------------------------------------------------------------
-- Tariff
-- ---------------------------------------------------------------------------------------------

-- One row per line of the tariff. A position (dddd.dd.dd, or a heading of 2, 4, 6, 7 or 9
-- characters) has one or more lines, read in the order posicao, tipo, ant.
-- tipo: 0 chapter title, 1 heading, 2 sub-heading, 3 item, 5 Dravik-only line,
-- 30 Ex "OUTROS", 40 Ex of GATT, 41 Ex of IPI, 42 Ex of II, 43 plain line, 50 NALADI line.
-- The obs* columns are note-code lists: a 3-character code plus one separator per entry.
CREATE TABLE IF NOT EXISTS `tec` (
  `c` INT NOT NULL,
  `cod` INT NULL,
  `posicao` VARCHAR(10) NULL,
  `tipo` INT NULL,
  `ant` INT NULL,
  `nex` INT NULL,
  `naladi` VARCHAR(10) NULL,
  `descricao` TEXT NULL,
  `ii` VARCHAR(6) NULL,
  `ipi` VARCHAR(6) NULL,
  `icms` VARCHAR(6) NULL,
  `gatt` VARCHAR(6) NULL,
  `sgpc` VARCHAR(6) NULL,
  `dumping` VARCHAR(12) NULL,
  `secex` VARCHAR(17) NULL,
  `nve` VARCHAR(17) NULL,
  `aladi` VARCHAR(17) NULL,
  `pis` VARCHAR(17) NULL,
  `confins` VARCHAR(17) NULL,
  `cide` VARCHAR(17) NULL,
  `tsiscomex` VARCHAR(17) NULL,
  `mercosul` TEXT NULL,
  `um` VARCHAR(15) NULL,
  `bk` VARCHAR(3) NULL,
  `conv` VARCHAR(3) NULL,
  `datainc` DATE NULL,
  `obsex` TEXT NULL,
  `obsii` TEXT NULL,
  `obsipi` TEXT NULL,
  `obsicms` TEXT NULL,
  `obsdumping` TEXT NULL,
  `obsgatt` TEXT NULL,
  `obssgpc` TEXT NULL,
  `obssecex` TEXT NULL,
  `obsnve` TEXT NULL,
  `obsaladi` TEXT NULL,
  `obsmercosul` TEXT NULL,
  `obstau` TEXT NULL,
  `obspis` TEXT NULL,
  `obsconfins` TEXT NULL,
  `obscide` TEXT NULL,
  `tobssiscomex` TEXT NULL,
  `tobsanvisa` TEXT NULL,
  `tobsmapa` TEXT NULL,
  -- Present in current installations; Dravik adds them to older ones and never reads them.
  `PISCONFINS` VARCHAR(17) NULL,
  `OBSPISCONFINS` MEDIUMTEXT NULL,
  PRIMARY KEY (`c`),
  KEY `tec_posicao` (`posicao`, `tipo`, `ant`),
  KEY `tec_cod` (`cod`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Note tables: one rich-text note per row, found by the code a note-code list names.
-- cod is not unique - where two rows share a code the first one is shown.
CREATE TABLE IF NOT EXISTS `ii` (
  `c` INT NOT NULL,
  `cod` VARCHAR(3) NULL,
  `descricao` VARCHAR(255) NULL,
  `obs` MEDIUMTEXT NULL,
  PRIMARY KEY (`c`),
  KEY `ii_cod` (`cod`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `ipi` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `icms` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `dumping` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `gatt` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `sgpc` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `secex` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `nve` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `mercosul` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `pis` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `cide` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `tau` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `anvisa` LIKE `ii`;
CREATE TABLE IF NOT EXISTS `mapa` LIKE `ii`;

-- II convergence rates and ALADI preference margins by year. The year columns are named "x"
-- plus the year's last three digits and follow Cod directly in year order: readers take the
-- current year's column by name and the first nineteen (1998 to 2016) by position. Columns for
-- later years are added after the last one by the sample builder.
CREATE TABLE IF NOT EXISTS `convergencia` (
  `C` INT NOT NULL,
  `Cod` INT NULL,
  `x998` VARCHAR(6) NULL, `x999` VARCHAR(6) NULL, `x000` VARCHAR(6) NULL,
  `x001` VARCHAR(6) NULL, `x002` VARCHAR(6) NULL, `x003` VARCHAR(6) NULL,
  `x004` VARCHAR(6) NULL, `x005` VARCHAR(6) NULL, `x006` VARCHAR(6) NULL,
  `x007` VARCHAR(6) NULL, `x008` VARCHAR(6) NULL, `x009` VARCHAR(6) NULL,
  `x010` VARCHAR(6) NULL, `x011` VARCHAR(6) NULL, `x012` VARCHAR(6) NULL,
  `x013` VARCHAR(6) NULL, `x014` VARCHAR(6) NULL, `x015` VARCHAR(6) NULL,
  `x016` VARCHAR(6) NULL, `x017` VARCHAR(6) NULL, `x018` VARCHAR(6) NULL,
  `x019` VARCHAR(6) NULL, `x020` VARCHAR(6) NULL, `x021` VARCHAR(6) NULL,
  `x022` VARCHAR(6) NULL, `x023` VARCHAR(6) NULL, `x024` VARCHAR(6) NULL,
  `x025` VARCHAR(6) NULL, `x026` VARCHAR(6) NULL, `x027` VARCHAR(6) NULL,
  `x028` VARCHAR(6) NULL, `x029` VARCHAR(6) NULL, `x030` VARCHAR(6) NULL,
  `x031` VARCHAR(6) NULL, `x032` VARCHAR(6) NULL, `x033` VARCHAR(6) NULL,
  `x034` VARCHAR(6) NULL, `x035` VARCHAR(6) NULL, `x036` VARCHAR(6) NULL,
  `x037` VARCHAR(6) NULL, `x038` VARCHAR(6) NULL, `x039` VARCHAR(6) NULL,
  `x040` VARCHAR(6) NULL,
  `tabela` VARCHAR(10) NULL,
  PRIMARY KEY (`C`),
  KEY `convergencia_cod` (`Cod`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Texts and settings of the installation, located by COD:
-- 2 report footer (Conteudo), 3 legislation topics one per line (Conteudo),
-- 5 publisher's address as rich text (OLE), 6 D.O.U. date dd/mm/yyyy (Conteudo),
-- 25 tip flag "1"/"0" (Conteudo), 84 to 99 help topics as rich text (Conteudo).
-- No unique key: the tip window appends row 25 with C 28 itself.
CREATE TABLE IF NOT EXISTS `system` (
  `C` INT NULL,
  `COD` INT NULL,
  `Descricao` VARCHAR(100) NULL,
  `Conteudo` MEDIUMTEXT NULL,
  `OLE` MEDIUMBLOB NULL,
  KEY `system_cod` (`COD`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Chapter notes (capitulo: two digits), summary and rules of interpretation (first row shown).
CREATE TABLE IF NOT EXISTS `notas` (
  `COD` INT NULL,
  `capitulo` VARCHAR(2) NULL,
  `descricao` MEDIUMTEXT NULL,
  KEY `notas_capitulo` (`capitulo`),
  KEY `notas_cod` (`COD`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `sumario` (
  `COD` INT NULL,
  `descricao` MEDIUMTEXT NULL,
  KEY `sumario_cod` (`COD`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `regras` LIKE `sumario`;

-- Explanatory notes of a chapter (posicao of 2 characters) or heading (4 characters),
-- extra is the plain text the search matches.
CREATE TABLE IF NOT EXISTS `nesh` (
  `c` INT NOT NULL,
  `posicao` VARCHAR(10) NULL,
  `descricao` MEDIUMTEXT NULL,
  `extra` MEDIUMTEXT NULL,
  PRIMARY KEY (`c`),
  KEY `nesh_posicao` (`posicao`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The tariff in English and in Spanish.
CREATE TABLE IF NOT EXISTS `tec_ingles` (
  `posicao` VARCHAR(10) NULL,
  `descricao` TEXT NULL,
  KEY `tec_ingles_posicao` (`posicao`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `tec_espanhol` LIKE `tec_ingles`;

-- Tips of the day.
CREATE TABLE IF NOT EXISTS `dicas` (
  `id` INT NOT NULL,
  `Dica` MEDIUMTEXT NULL,
  PRIMARY KEY (`id`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Administrative treatment of a position, shown as text (values may carry <font> marks).
CREATE TABLE IF NOT EXISTS `siscomex` (
  `ncm` VARCHAR(10) NULL,
  `cdregime` VARCHAR(40) NULL,
  `cdfundamento` VARCHAR(40) NULL,
  `dspais` VARCHAR(60) NULL,
  `dsinicio` VARCHAR(20) NULL,
  `dsupdate` VARCHAR(20) NULL,
  `dsfinalidade` VARCHAR(255) NULL,
  `dsanuente` VARCHAR(60) NULL,
  `cddestaque` VARCHAR(20) NULL,
  `dtvalidade` VARCHAR(20) NULL,
  `descricao` TEXT NULL,
  `dsalerta` TEXT NULL,
  `dsli` VARCHAR(20) NULL,
  KEY `siscomex_ncm` (`ncm`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Agreements
-- ---------------------------------------------------------------------------------------------

-- One row per position, partner country and preference. Pais = paises.cod (7 is the
-- regional preference), Msg = msg.Cod, Tab = convergencia.Cod.
CREATE TABLE IF NOT EXISTS `aladi` (
  `C` INT NOT NULL,
  `COD` INT NULL,
  `Posi` VARCHAR(10) NULL,
  `Pais` INT NULL,
  `Msg` INT NULL,
  `Tab` INT NULL,
  PRIMARY KEY (`C`),
  KEY `aladi_posi` (`Posi`, `Pais`),
  KEY `aladi_cod` (`COD`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `paises` (
  `cod` INT NOT NULL,
  `Pais` VARCHAR(40) NULL,
  `Descricao` MEDIUMTEXT NULL,
  PRIMARY KEY (`cod`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Descricao is rich text when it contains "rtf1\ansi\", plain text otherwise.
CREATE TABLE IF NOT EXISTS `msg` (
  `Cod` INT NOT NULL,
  `Descricao` MEDIUMTEXT NULL,
  PRIMARY KEY (`Cod`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Index of goods, former editions and correlations, rate history
-- ---------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS `indice` (
  `C` INT NOT NULL,
  `indice` VARCHAR(255) NULL,
  `descricao` TEXT NULL,
  `posicao` VARCHAR(10) NULL,
  `url` VARCHAR(150) NULL,
  PRIMARY KEY (`C`),
  KEY `indice_posicao` (`posicao`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Former editions of the nomenclature (the current one is table tec).
CREATE TABLE IF NOT EXISTS `tec_2007` (
  `posicao` VARCHAR(10) NULL,
  `descricao` TEXT NULL,
  `tipo` INT NULL,
  KEY `tec_edicao_posicao` (`posicao`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `tec_2002` LIKE `tec_2007`;
CREATE TABLE IF NOT EXISTS `tec_1996` LIKE `tec_2007`;
CREATE TABLE IF NOT EXISTS `tec_1992` LIKE `tec_2007`;

-- One link between a code of an older edition (ano1, ncm1) and one of a newer (ano2, ncm2).
CREATE TABLE IF NOT EXISTS `correncm` (
  `id` INT NOT NULL,
  `tipo` INT NULL,
  `ano1` INT NULL,
  `ncm1` VARCHAR(10) NULL,
  `ano2` INT NULL,
  `ncm2` VARCHAR(10) NULL,
  PRIMARY KEY (`id`),
  KEY `correncm_1` (`ano1`, `ncm1`),
  KEY `correncm_2` (`ano2`, `ncm2`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Description of a position over a period - Tec = tec.c of the present line (NULL when none),
-- dtlimite NULL = still in force. The Obs* lists hold 4-character codes plus a separator.
CREATE TABLE IF NOT EXISTS `retrodesc` (
  `C` INT NOT NULL,
  `Posicao` VARCHAR(10) NULL,
  `Descricao` MEDIUMTEXT NULL,
  `Tec` INT NULL,
  `dtinicio` DATE NULL,
  `dtlimite` DATE NULL,
  `tipo` INT NULL,
  `nex` INT NULL,
  `ObsII` TEXT NULL,
  `ObsIPI` TEXT NULL,
  `ObsPIS` TEXT NULL,
  `ObsCOFINS` TEXT NULL,
  PRIMARY KEY (`C`),
  KEY `retrodesc_posicao` (`Posicao`, `tipo`, `nex`, `dtinicio`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One former rate: tipo 0 II, 1 IPI, 2 PIS, 3 COFINS, 4 GATT - historico = retroobs.cod,
-- coddesc = retrodesc.C.
CREATE TABLE IF NOT EXISTS `retrotec` (
  `c` INT NOT NULL,
  `posicao` VARCHAR(10) NULL,
  `tipo` INT NULL,
  `aliquota` VARCHAR(10) NULL,
  `aliquotatec` VARCHAR(10) NULL,
  `historico` VARCHAR(4) NULL,
  `coddesc` INT NULL,
  `obs` TEXT NULL,
  PRIMARY KEY (`c`),
  KEY `retrotec_posicao` (`posicao`, `coddesc`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Legal acts of the history.
CREATE TABLE IF NOT EXISTS `retroobs` (
  `cod` VARCHAR(4) NOT NULL,
  `historico` MEDIUMTEXT NULL,
  `dtinicio` DATE NULL,
  `dtlimite` DATE NULL,
  PRIMARY KEY (`cod`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Notes of the history, one table per tax, found by their 4-character COD.
CREATE TABLE IF NOT EXISTS `retroii` (
  `C` INT NOT NULL,
  `COD` VARCHAR(4) NULL,
  `DESCRICAO` VARCHAR(100) NULL,
  `OBS` MEDIUMTEXT NULL,
  PRIMARY KEY (`C`),
  KEY `retro_cod` (`COD`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `retroipi` LIKE `retroii`;
CREATE TABLE IF NOT EXISTS `retropis` LIKE `retroii`;
CREATE TABLE IF NOT EXISTS `retrocofins` LIKE `retroii`;

-- ---------------------------------------------------------------------------------------------
-- Bulletins, legislation, messages
-- ---------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS `informe` (
  `cod` INT NOT NULL,
  `cabecalho` VARCHAR(100) NULL,
  `descricao` MEDIUMTEXT NULL,
  `ano` VARCHAR(4) NULL,
  PRIMARY KEY (`cod`),
  KEY `informe_ano` (`ano`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- topico matches a line of system row 3 without regard to case.
CREATE TABLE IF NOT EXISTS `legislacao` (
  `COD` INT NULL,
  `topico` VARCHAR(100) NULL,
  `titulo` VARCHAR(255) NULL,
  `descricao` MEDIUMTEXT NULL,
  KEY `legislacao_topico` (`topico`),
  KEY `legislacao_cod` (`COD`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Regional ICMS texts - Topico is the state.
CREATE TABLE IF NOT EXISTS `icmsregional` (
  `Topico` VARCHAR(40) NULL,
  `Titulo` VARCHAR(255) NULL,
  `Descricao` MEDIUMTEXT NULL,
  KEY `icmsregional_topico` (`Topico`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Publisher's messages - cliente is a whole client code, its first 8 characters or "*".
CREATE TABLE IF NOT EXISTS `mensagens` (
  `C` INT NOT NULL,
  `COD` INT NULL,
  `cliente` VARCHAR(10) NULL,
  `Data` DATE NULL,
  `expira` DATE NULL,
  `Mensagem` MEDIUMTEXT NULL,
  PRIMARY KEY (`C`),
  KEY `mensagens_cliente` (`cliente`, `expira`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Currencies
-- ---------------------------------------------------------------------------------------------

-- codigo is the three-digit central-bank code ("220" US dollar, "790" real).
CREATE TABLE IF NOT EXISTS `codpais` (
  `cod` INT NOT NULL,
  `codigo` VARCHAR(3) NULL,
  `descricao` VARCHAR(40) NULL,
  `simbolo` VARCHAR(3) NULL,
  `pais` VARCHAR(30) NULL,
  PRIMARY KEY (`cod`),
  KEY `codpais_codigo` (`codigo`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Reais per unit of a currency over a validity period - fator is a decimal text ("5,4321").
CREATE TABLE IF NOT EXISTS `codfator` (
  `codpais` INT NULL,
  `fator` VARCHAR(10) NULL,
  `dtini` DATE NULL,
  `dtfim` DATE NULL,
  KEY `codfator_codpais` (`codpais`, `dtini`),
  KEY `codfator_dtini` (`dtini`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- cod zero-padded to three digits equals codpais.codigo.
CREATE TABLE IF NOT EXISTS `codmoeda` (
  `cod` INT NOT NULL,
  `codigo` VARCHAR(3) NULL,
  `descricao` VARCHAR(40) NULL,
  PRIMARY KEY (`cod`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `codresumo` (
  `Cod` VARCHAR(3) NULL,
  `Moeda` VARCHAR(40) NULL,
  `Pais` VARCHAR(40) NULL,
  `Data1` VARCHAR(10) NULL,
  `Data2` VARCHAR(10) NULL,
  `Valor1` VARCHAR(10) NULL,
  `Valor2` VARCHAR(10) NULL,
  `SWIFT` VARCHAR(3) NULL
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Per-user tables of the browser
-- ---------------------------------------------------------------------------------------------

-- The programs write c, posicao, ip (station key) and cliente only.
CREATE TABLE IF NOT EXISTS `favoritos` (
  `c` INT NULL,
  `posicao` VARCHAR(10) NULL,
  `naladi` VARCHAR(5) NULL,
  `descricao` TEXT NULL,
  `ii` VARCHAR(6) NULL,
  `ipi` VARCHAR(6) NULL,
  `icms` VARCHAR(6) NULL,
  `tipo` INT NULL,
  `ip` VARCHAR(20) NULL,
  `cliente` VARCHAR(10) NULL,
  KEY `favoritos_ip` (`ip`, `cliente`),
  KEY `favoritos_c` (`c`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Last choices of a station of a hosted installation.
CREATE TABLE IF NOT EXISTS `usuariomail` (
  `usuario` VARCHAR(20) NULL,
  `moeda` VARCHAR(3) NULL,
  `ricms` VARCHAR(40) NULL,
  `debito` TEXT NULL,
  KEY `usuariomail_usuario` (`usuario`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- ---------------------------------------------------------------------------------------------
-- Worksheets
--
-- Saved set planilha / item / debito and working set planilhatual / itematual / debitoatual.
-- Rows are copied between the sets column by column by position, so each working table is
-- created LIKE its saved table and no surrogate column may be added. ID values repeat (the
-- counters wrap, several stations may save one worksheet), so these tables have no unique key.
-- Working rows belong to a client (CLIENTE) and a station (IP / ip).
-- ---------------------------------------------------------------------------------------------

-- Headers. ID = client code followed by the last five digits of ids.idPlanilha,
-- CODIGO = ID zero-padded to ten characters. MOEDA is the quotation date, NULL for typed rates.
-- Codes: SEGUROVAL 0 amount, 1 % FOB, 2 % FOB + freight. TIPO 1 single, 2 multiple additions.
-- TRANSTIPO 0 air, 1 sea, 2 land. MARINHA 0 AFRMM due, 1 not due. CPT 1 taxes on CIF plus
-- capatazia. INCIDE* 1 = the amount enters the ICMS base.
CREATE TABLE IF NOT EXISTS `planilha` (
  `ID` INT NULL,
  `CODIGO` VARCHAR(10) NULL,
  `NOMEPL` VARCHAR(40) NULL,
  `USUARIO` VARCHAR(20) NULL,
  `ARQUIVO` VARCHAR(20) NULL,
  `DATAATUAL` DATE NULL,
  `HORA` VARCHAR(5) NULL,
  `DTCOTACAO` DATE NULL,
  `VALORFOB` DOUBLE NULL,
  `MOEDAFOB` VARCHAR(3) NULL,
  `COTACAOFOB` DOUBLE NULL,
  `VALORFRETE` DOUBLE NULL,
  `MOEDAFRETE` VARCHAR(3) NULL,
  `COTACAOFRE` DOUBLE NULL,
  `VALORCAPAT` DOUBLE NULL,
  `MOEDACAPAT` VARCHAR(3) NULL,
  `COTACAOCAP` DOUBLE NULL,
  `SEGUROVAL` INT NULL,
  `VALORSEGUR` DOUBLE NULL,
  `MOEDASEGUR` VARCHAR(3) NULL,
  `COTACAOSEG` DOUBLE NULL,
  `PESO` DOUBLE NULL,
  `QTDEADICAO` INT NULL,
  `SISCOMEX` DOUBLE NULL,
  `MOEDA` DATE NULL,
  `COTACAOUSD` DOUBLE NULL,
  `SWIFT` VARCHAR(3) NULL,
  `COTACAOME` DOUBLE NULL,
  `TIPO` INT NULL,
  `TRANSTIPO` INT NULL,
  `MARINHA` INT NULL,
  `ARM` DOUBLE NULL,
  `CPT` INT NULL,
  `OBS` TEXT NULL,
  `INCIDEII` INT NULL,
  `INCIDEIPI` INT NULL,
  `INCIDEPIS` INT NULL,
  `INCIDECOFINS` INT NULL,
  `INCIDESISCOMEX` INT NULL,
  `INCIDEARM` INT NULL,
  `INCIDEAFRMM` INT NULL,
  `INCIDEOUTROS` INT NULL,
  `VALOROUTROSBR` DOUBLE NULL,
  `VALOROUTROSUSD` DOUBLE NULL,
  `VALOROUTROSME` DOUBLE NULL,
  `IP` VARCHAR(20) NULL,
  `CLIENTE` VARCHAR(10) NULL,
  `OutrasAFRMM` DOUBLE NULL,
  KEY `planilha_id` (`CLIENTE`, `ID`, `IP`),
  KEY `planilha_codigo` (`CODIGO`),
  KEY `planilha_estacao` (`CLIENTE`, `IP`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `planilhatual` LIKE `planilha`;

-- Additions. PLANILHA = header ID, ITEM runs from 1. TIPOII..TIPOCOFINS: 0 tariff rate,
-- 1 typed rate, 2 total value in reais, 3 unit value in reais, 4 immunity. TIPOICMS: 0 rate,
-- 1 immunity. ACORDO: 0 none, 1 ALADI, 2 MERCOSUL, 3 SGPC, 4 GATT/OMC.
-- TRANSPTIPO (one letter more than the header's TRANSTIPO) is the header's transport at the
-- last calculation.
CREATE TABLE IF NOT EXISTS `item` (
  `ID` INT NULL,
  `PLANILHA` INT NULL,
  `ITEM` INT NULL,
  `NCM` VARCHAR(10) NULL,
  `TIPO` INT NULL,
  `C` INT NULL,
  `DESCRICAO` TEXT NULL,
  `COMENTARIO` TEXT NULL,
  `TEXTO` TEXT NULL,
  `UNIDADE` VARCHAR(20) NULL,
  `NVE` VARCHAR(3) NULL,
  `SECEX` VARCHAR(17) NULL,
  `TECII` VARCHAR(17) NULL,
  `TECIPI` VARCHAR(17) NULL,
  `TECPIS` VARCHAR(17) NULL,
  `TECCOFINS` VARCHAR(17) NULL,
  `TECICMS` VARCHAR(17) NULL,
  `QTDE` INT NULL,
  `PESO` DOUBLE NULL,
  `INCIDEII` INT NULL,
  `INCIDEIPI` INT NULL,
  `INCIDEPIS` INT NULL,
  `INCIDECOFINS` INT NULL,
  `INCIDESISCOMEX` INT NULL,
  `INCIDEARM` INT NULL,
  `INCIDEAFRMM` INT NULL,
  `INCIDEOUTROS` INT NULL,
  `TIPOII` INT NULL,
  `TIPOIPI` INT NULL,
  `TIPOPIS` INT NULL,
  `TIPOCOFINS` INT NULL,
  `TIPOICMS` INT NULL,
  `PERCII` DOUBLE NULL,
  `PERCIPI` DOUBLE NULL,
  `PERCPIS` DOUBLE NULL,
  `PERCCOFINS` DOUBLE NULL,
  `PERCICMS` DOUBLE NULL,
  `VALOROUTROSBR` DOUBLE NULL,
  `VALOROUTROSUSD` DOUBLE NULL,
  `VALOROUTROSME` DOUBLE NULL,
  `MOEDAFOB` VARCHAR(3) NULL,
  `COTACAOFOB` DOUBLE NULL,
  `VALORFOB` DOUBLE NULL,
  `FOBME` DOUBLE NULL,
  `FOBBR` DOUBLE NULL,
  `FOBUSD` DOUBLE NULL,
  `MOEDAFRETE` VARCHAR(3) NULL,
  `COTACAOFRE` DOUBLE NULL,
  `FRETEME` DOUBLE NULL,
  `FRETEBR` DOUBLE NULL,
  `FRETEUSD` DOUBLE NULL,
  `MOEDASEGUR` VARCHAR(3) NULL,
  `COTACAOSEG` DOUBLE NULL,
  `SEGUROME` DOUBLE NULL,
  `SEGUROBR` DOUBLE NULL,
  `SEGUROUSD` DOUBLE NULL,
  `MOEDACAPAT` VARCHAR(3) NULL,
  `COTACAOCAP` DOUBLE NULL,
  `CAPATAZIAME` DOUBLE NULL,
  `CAPATAZIABR` DOUBLE NULL,
  `CAPATAZIAUSD` DOUBLE NULL,
  `CIFME` DOUBLE NULL,
  `CIFBR` DOUBLE NULL,
  `CIFUSD` DOUBLE NULL,
  `VALORIIBR` DOUBLE NULL,
  `VALORIIUSD` DOUBLE NULL,
  `VALORIIME` DOUBLE NULL,
  `VALORIPIBR` DOUBLE NULL,
  `VALORIPIUSD` DOUBLE NULL,
  `VALORIPIME` DOUBLE NULL,
  `VALORPISBR` DOUBLE NULL,
  `VALORPISUSD` DOUBLE NULL,
  `VALORPISME` DOUBLE NULL,
  `VALORCOFINSBR` DOUBLE NULL,
  `VALORCOFINSUSD` DOUBLE NULL,
  `VALORCOFINSME` DOUBLE NULL,
  `VALORICMSBR` DOUBLE NULL,
  `VALORICMSUSD` DOUBLE NULL,
  `VALORICMSME` DOUBLE NULL,
  `MULTABR` DOUBLE NULL,
  `MULTAUSD` DOUBLE NULL,
  `MULTAME` DOUBLE NULL,
  `ARMAZEMBR` DOUBLE NULL,
  `ARMAZEMUSD` DOUBLE NULL,
  `ARMAZEMME` DOUBLE NULL,
  `AFRMMBR` DOUBLE NULL,
  `AFRMMUSD` DOUBLE NULL,
  `AFRMMME` DOUBLE NULL,
  `COTACAOUSD` DOUBLE NULL,
  `TOTALITEMBR` DOUBLE NULL,
  `TOTALITEMUSD` DOUBLE NULL,
  `TOTALITEMME` DOUBLE NULL,
  `ACORDO` INT NULL,
  `MARGEM` DOUBLE NULL,
  `ARM` DOUBLE NULL,
  `TRANSPTIPO` INT NULL,
  `MARINHA` INT NULL,
  `ATUALIZADO` DATE NULL,
  `IP` VARCHAR(20) NULL,
  `CLIENTE` VARCHAR(10) NULL,
  `OutrasAFRMM` DOUBLE NULL,
  KEY `item_planilha` (`PLANILHA`, `IP`),
  KEY `item_linha` (`CLIENTE`, `IP`, `PLANILHA`, `ID`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `itematual` LIKE `item`;

-- Other debits of a worksheet (Planilha = header ID).
CREATE TABLE IF NOT EXISTS `debito` (
  `id` INT NULL,
  `Planilha` INT NULL,
  `Descricao` VARCHAR(40) NULL,
  `ValorBR` DOUBLE NULL,
  `ValorUSD` DOUBLE NULL,
  `ValorME` DOUBLE NULL,
  `ip` VARCHAR(20) NULL,
  `CLIENTE` VARCHAR(10) NULL,
  KEY `debito_planilha` (`Planilha`, `ip`),
  KEY `debito_linha` (`CLIENTE`, `ip`, `Planilha`, `id`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `debitoatual` LIKE `debito`;

-- Additions and debits are written one row at a time by the station, worksheet and row number;
-- installations set up with a station key that stopped at the worksheet read every row of the
-- worksheet for each of those writes.
ALTER TABLE `item` DROP KEY IF EXISTS `item_estacao`,
  ADD KEY IF NOT EXISTS `item_linha` (`CLIENTE`, `IP`, `PLANILHA`, `ID`);
ALTER TABLE `itematual` DROP KEY IF EXISTS `item_estacao`,
  ADD KEY IF NOT EXISTS `item_linha` (`CLIENTE`, `IP`, `PLANILHA`, `ID`);
ALTER TABLE `debito` DROP KEY IF EXISTS `debito_estacao`,
  ADD KEY IF NOT EXISTS `debito_linha` (`CLIENTE`, `ip`, `Planilha`, `id`);
ALTER TABLE `debitoatual` DROP KEY IF EXISTS `debito_estacao`,
  ADD KEY IF NOT EXISTS `debito_linha` (`CLIENTE`, `ip`, `Planilha`, `id`);

-- Number counters of each client - a number is taken with one atomic UPDATE of the row.
CREATE TABLE IF NOT EXISTS `ids` (
  `id` INT NOT NULL AUTO_INCREMENT,
  `idPlanilha` INT NULL,
  `idItem` INT NULL,
  `idDiversos` INT NULL,
  `cliente` VARCHAR(10) NULL,
  PRIMARY KEY (`id`),
  KEY `ids_cliente` (`cliente`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Defaults of each station for new worksheets.
CREATE TABLE IF NOT EXISTS `planilhacfg` (
  `ID` INT NOT NULL AUTO_INCREMENT,
  `IP` VARCHAR(20) NULL,
  `USUARIO` VARCHAR(20) NULL,
  `INCIDECPT` INT NULL,
  `INCIDEII` INT NULL,
  `INCIDEIPI` INT NULL,
  `INCIDEPIS` INT NULL,
  `INCIDECOFINS` INT NULL,
  `INCIDESISCOMEX` INT NULL,
  `INCIDEARM` INT NULL,
  `INCIDEAFRMM` INT NULL,
  `INCIDEOUTROS` INT NULL,
  `CLIENTE` VARCHAR(10) NULL,
  PRIMARY KEY (`ID`),
  KEY `planilhacfg_estacao` (`CLIENTE`, `IP`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- A worksheet save that a station began and has not finished (see the calculator's save):
-- PLANILHA is the working id, DESTINO the saved id, FASE 1 once the new saved rows are whole.
CREATE TABLE IF NOT EXISTS `gravacaopendente` (
  `CLIENTE` VARCHAR(10) NULL,
  `IP` VARCHAR(20) NULL,
  `PLANILHA` INT NULL,
  `DESTINO` INT NULL,
  `CODIGO` VARCHAR(10) NULL,
  `FASE` INT NULL,
  `INICIO` DATETIME NULL,
  KEY `gravacaopendente_estacao` (`CLIENTE`, `IP`)
) ENGINE=MyISAM DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
