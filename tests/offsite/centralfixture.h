/*
 * Builds the SQL text that the exchange tests run against the central PostgreSQL database. One
 * statement empties every table the fixture touches, and one script inserts the starting rows with
 * fixed IDs. The rows link through those IDs: lots point to announcements through PubID,
 * attachments, parameters and bid cards point to lots, and registration details and union rows
 * point to their registration. Run CentralReset before CentralFixture, because the inserts give
 * the same explicit IDs on every run.
 */
#pragma once
// The central rows the exchange tests start from: three announcements (1, 2, 3), each with lots,
// attachments, registrations and bidding data, and the master data. A test chooses 1 and 3.

#include <QString>

// Empties every central table and numbers anew.
inline QString CentralReset()
{
    // All the tables go in one TRUNCATE, so references among the listed tables cannot block it,
    // and RESTART IDENTITY resets their sequences. TSaleDetailed and TSaleSuccess are emptied even
    // though the fixture adds no rows to them.
    return QStringLiteral(
        "TRUNCATE TPara, TCastRate, TExdPara, TExdParaDetail, TCalcField, TWordModel, TFaceModel, THP, TBuy, "
        "TBuyLinker, TPubMain, TPubModel, TRes, TResPara, TResFJ, TResHP, TRegisterMain, TRegisterResDetail, "
        "TRegisterUnionDetail, TSaleDetailed, TSaleSuccess RESTART IDENTITY");
}

// Announcement 1 has two lots, a face model, a lot parameter, an image attachment, a bid card and
// a registration with a lot detail and a union partner. Announcement 3 has only one lot, a
// document attachment and a registration, with no model or detail rows. Only announcement 1 has a
// sale date. Binary columns are filled from hex with decode.
inline QString CentralFixture()
{
    return QStringLiteral(R"SQL(
INSERT INTO TPara (ID, EntName, EntAddress, OrderCity, HPSelectGridColor, ServerCustStyle, CheckZCRInfo, SetHPOnlyReg, SaleBillFormat)
  VALUES (1, '中心拍卖行', '中心路1号', '杭州', 255, 1, 1, 1, 'yyyy-nnnn');
INSERT INTO TCastRate (ID, ResType, MarketType, MinMoney, MaxMoney, Rate, RateZR, BXCust, OtherCust, TLCust)
  VALUES (7, 1, 0, 0, 1000000000, 5, 3, 0.5, 1.5, 2);
INSERT INTO TExdPara (ID, UseForType, Title) VALUES (4, 1, '车辆指标');
INSERT INTO TExdParaDetail (ID, MainID, SortIdx, PropertyName) VALUES (40, 4, 1, '排量');
INSERT INTO TCalcField (ID, PropertyName, CalcStr) VALUES (6, '税额', '[<成交价>]*0.1');
INSERT INTO TWordModel (ID, ModelName, UseType, ModelContent) VALUES (8, '成交确认书', 1, decode('7B5C727466317D', 'hex'));
INSERT INTO TFaceModel (ID, ModelName, ModelType, BackImage, ModelTxt)
  VALUES (9, '竞价', 0, decode('FFD8FFE0AA00', 'hex'), convert_to('文本项', 'UTF8'));
INSERT INTO THP (ID, HPCode) VALUES (21, 101), (22, 102);
INSERT INTO TBuy (ID, UserType, Name, Code, SFCode) VALUES (10, 0, '张三', 'ZS', '330101199001011234'),
  (11, 0, '李四', 'LS', ''), (12, 1, '王五委托', 'WW', '');
INSERT INTO TBuyLinker (ID, MainID, Name, Mobile) VALUES (30, 10, '张小三', '13900000000');
INSERT INTO TPubMain (ID, PubCode, PMHName, PubDate, SaleDate) VALUES
  (1, 'GG-1', '春季拍卖会', '2026-03-01 09:30:00', '2026-03-15 10:00:00'),
  (2, 'GG-2', '夏季拍卖会', '2026-06-01 09:30:00', NULL),
  (3, 'GG-3', '秋季拍卖会', '2026-09-01 09:30:00', NULL);
INSERT INTO TPubModel (ID, MainID, UseStep, ModelID, ModelName) VALUES (51, 1, 0, 9, '竞价'), (52, 2, 0, 9, '竞价');
INSERT INTO TRes (ID, PubID, PMSort, ResCode, ResName, ProvID, MoneyStart, SaleStu, FaceStyle) VALUES
  (101, 1, 1, 'P1-1', '拍品一', 12, 10, 0, 2), (102, 1, 2, 'P1-2', '拍品二', 12, 20, 0, 0),
  (201, 2, 1, 'P2-1', '拍品三', 12, 30, 0, 0), (301, 3, 1, 'P3-1', '拍品四', 12, 40, 0, 0);
INSERT INTO TResPara (ID, ResID, ParaName, ParaValue) VALUES (61, 101, '排量', '2.0'), (62, 201, '排量', '3.0');
INSERT INTO TResFJ (ID, MainID, FJType, FJName, FileName, ResFJ) VALUES
  (71, 101, 0, '正面', '../../evil.exe', decode('FFD8FF01', 'hex')),
  (72, 301, 1, '说明', 'notes.doc', decode('504B0304', 'hex')),
  (73, 201, 0, '侧面', 'x.jpg', decode('FFD8FF02', 'hex'));
INSERT INTO TResHP (ID, ResID, HPCode, ClientName) VALUES (81, 101, 101, '张三'), (82, 201, 102, '李四');
INSERT INTO TRegisterMain (ID, BillID, DvpID, PubID, HPCode, EarnestMoney, AllPP, RegTime) VALUES
  (91, 'BM1', 10, 1, 101, 5, 0, '2026-03-10 08:00:00'), (92, 'BM2', 11, 2, 102, 5, 1, NULL),
  (93, 'BM3', 11, 3, 102, 5, 1, NULL);
INSERT INTO TRegisterResDetail (ID, MainID, ResID, ResCode) VALUES (95, 91, 101, 'P1-1'), (96, 92, 201, 'P2-1');
INSERT INTO TRegisterUnionDetail (ID, MainID, DvpID, DvpName) VALUES (97, 91, 11, '李四'), (98, 92, 10, '张三');
)SQL");
}
