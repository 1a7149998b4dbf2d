-- The database of the auction program: every table, the view V_Sale and the delivered rows.
-- IDs are never reused (AUTOINCREMENT); time stamps the program relies on are local time.
-- Money columns hold 万元 (amounts) or yuan (fees) as REAL; HPCode is an integer everywhere.

CREATE TABLE TPara (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EntName TEXT DEFAULT '', EntAddress TEXT DEFAULT '', OrderCity TEXT DEFAULT '', OrderCitySmp TEXT DEFAULT '',
  BankName TEXT DEFAULT '', BankNo TEXT DEFAULT '',
  ManagerPass TEXT DEFAULT '',
  DefaultTLCust REAL NOT NULL DEFAULT 0,
  ServerCustStyle INTEGER NOT NULL DEFAULT 0,
  JJHPNoReg INTEGER NOT NULL DEFAULT 0,
  CanUseDec INTEGER NOT NULL DEFAULT 0,
  CheckZCRInfo INTEGER NOT NULL DEFAULT 0,
  SHowHisPubOnStart INTEGER NOT NULL DEFAULT 1,
  HintAutoBakOnClose INTEGER NOT NULL DEFAULT 1,
  HPSelectGridColor INTEGER NOT NULL DEFAULT 5951908,
  ClientVerExd TEXT DEFAULT '',
  SetHPOnlyReg INTEGER NOT NULL DEFAULT 0,
  SaleBillFormat TEXT DEFAULT ''
);

CREATE TABLE TCastRate (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ResType INTEGER NOT NULL DEFAULT 0,
  MarketType INTEGER NOT NULL DEFAULT 0,
  MinMoney REAL NOT NULL DEFAULT 0,
  MaxMoney REAL NOT NULL DEFAULT 0,
  Rate REAL NOT NULL DEFAULT 0,
  RateZR REAL NOT NULL DEFAULT 0,
  BXCust REAL NOT NULL DEFAULT 0,
  OtherCust REAL NOT NULL DEFAULT 0,
  TLCust REAL NOT NULL DEFAULT 0
);
CREATE INDEX IX_TCastRate_Type ON TCastRate(ResType, MarketType, MinMoney);

CREATE TABLE TExdPara (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  UseForType INTEGER NOT NULL DEFAULT 0,
  Title TEXT DEFAULT ''
);

CREATE TABLE TExdParaDetail (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  SortIdx INTEGER NOT NULL DEFAULT 0,
  PropertyName TEXT DEFAULT '',
  PropertyType INTEGER NOT NULL DEFAULT 0,
  FormatStr TEXT DEFAULT '',
  Unit TEXT DEFAULT '',
  DefaultSelect TEXT DEFAULT '',
  HisSelect TEXT DEFAULT '',
  CalcStr TEXT DEFAULT '',
  NoNull INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TExdParaDetail_Main ON TExdParaDetail(MainID, SortIdx);

CREATE TABLE TCalcField (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PropertyName TEXT DEFAULT '',
  PropertyType INTEGER NOT NULL DEFAULT 0,
  FormatStr TEXT DEFAULT '',
  Unit TEXT DEFAULT '',
  CalcStr TEXT DEFAULT ''
);

CREATE TABLE TWordModel (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModelName TEXT DEFAULT '',
  UseType INTEGER NOT NULL DEFAULT 0,
  ResType INTEGER NOT NULL DEFAULT 13,
  NowUse INTEGER NOT NULL DEFAULT 0,
  ModelContent BLOB
);

CREATE TABLE TFaceModel (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ModelName TEXT DEFAULT '',
  ModelType INTEGER NOT NULL DEFAULT 0,
  IncludePIC INTEGER NOT NULL DEFAULT 0,
  PICLeft INTEGER NOT NULL DEFAULT 88,
  PICTop INTEGER NOT NULL DEFAULT 208,
  PICWidth INTEGER NOT NULL DEFAULT 313,
  PICHeight INTEGER NOT NULL DEFAULT 441,
  SelectStu INTEGER NOT NULL DEFAULT 0,
  UseStu INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE THP (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  HPCode INTEGER NOT NULL UNIQUE,
  UseStu INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE TWHBL (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  USD REAL NOT NULL DEFAULT 0,
  HKD REAL NOT NULL DEFAULT 0,
  EUR REAL NOT NULL DEFAULT 0
);

CREATE TABLE TCustprovince (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  province TEXT DEFAULT '',
  provinceID TEXT DEFAULT ''
);

-- City IDs are assigned by the program (largest + 1) and by the off-site download.
CREATE TABLE TCustcity (
  ID INTEGER PRIMARY KEY,
  cityID TEXT DEFAULT '',
  city TEXT DEFAULT '',
  father TEXT DEFAULT ''
);

CREATE TABLE TEmployee (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Name TEXT DEFAULT '',
  EMail TEXT DEFAULT ''
);

CREATE TABLE TBuy (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  UserType INTEGER NOT NULL DEFAULT 0,
  Name TEXT DEFAULT '',
  Code TEXT,
  City TEXT DEFAULT '',
  AreaClass INTEGER NOT NULL DEFAULT 0,
  Address TEXT DEFAULT '', PostCode TEXT DEFAULT '', HomePage TEXT DEFAULT '',
  LinkName TEXT DEFAULT '', Tel TEXT DEFAULT '', Mobile TEXT DEFAULT '', Email TEXT DEFAULT '',
  Bank TEXT DEFAULT '', BankNo TEXT DEFAULT '', SFCode TEXT DEFAULT ''
);
CREATE INDEX IX_TBuy_Name ON TBuy(Name);
-- Every party's name and code cut into runs of three characters: a search for the parties whose
-- name or code contains a text of three characters or more looks them up here instead of reading
-- every party. The triggers keep it in step with every writer of the parties.
CREATE VIRTUAL TABLE TBuySearch USING fts5(Name, Code, tokenize = 'trigram');
CREATE TRIGGER TR_TBuy_SearchInsert AFTER INSERT ON TBuy BEGIN
  INSERT INTO TBuySearch (rowid, Name, Code) VALUES (NEW.ID, NEW.Name, NEW.Code);
END;
CREATE TRIGGER TR_TBuy_SearchDelete AFTER DELETE ON TBuy BEGIN
  DELETE FROM TBuySearch WHERE rowid = OLD.ID;
END;
CREATE TRIGGER TR_TBuy_SearchUpdate AFTER UPDATE OF ID, Name, Code ON TBuy BEGIN
  DELETE FROM TBuySearch WHERE rowid = OLD.ID;
  INSERT INTO TBuySearch (rowid, Name, Code) VALUES (NEW.ID, NEW.Name, NEW.Code);
END;

CREATE TABLE TBuyLinker (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  Name TEXT DEFAULT '', Duty TEXT DEFAULT '', Email TEXT DEFAULT '', WorkTel TEXT DEFAULT '',
  Mobile TEXT DEFAULT '', Fax TEXT DEFAULT '', SFCode TEXT DEFAULT '', Address TEXT DEFAULT '',
  PostCode TEXT DEFAULT ''
);
CREATE INDEX IX_TBuyLinker_Main ON TBuyLinker(MainID);

CREATE TABLE TPubMain (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PubCode TEXT DEFAULT '',
  PMHName TEXT DEFAULT '',
  PubTitle TEXT DEFAULT '',
  PubContent TEXT DEFAULT '',
  PubDate TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  SaleDate TEXT,
  SaleAddress TEXT DEFAULT '',
  FJFileName TEXT DEFAULT '',
  tmpSelStu INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE TPubModel (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  UseStep INTEGER NOT NULL DEFAULT 0,
  ModelID INTEGER NOT NULL DEFAULT 0,
  ModelName TEXT DEFAULT ''
);
CREATE INDEX IX_TPubModel_Main ON TPubModel(MainID, UseStep);

CREATE TABLE TRes (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PubID INTEGER NOT NULL DEFAULT -1,
  PMSort INTEGER NOT NULL DEFAULT 0,
  ResCode TEXT UNIQUE,
  ResName TEXT DEFAULT '',
  ProvID INTEGER NOT NULL DEFAULT -1,
  ResType INTEGER NOT NULL DEFAULT 0,
  PriceStyle INTEGER NOT NULL DEFAULT 0,
  Qty REAL NOT NULL DEFAULT 0,
  Unit TEXT DEFAULT '',
  MoneyStart REAL NOT NULL DEFAULT 0,
  MoneyStep REAL NOT NULL DEFAULT 0,
  ErnMoney REAL NOT NULL DEFAULT 0,
  MoneyLimit REAL NOT NULL DEFAULT 0,
  ServerCust REAL NOT NULL DEFAULT 0,
  MoneyUnit INTEGER NOT NULL DEFAULT 0,
  SaleStu INTEGER NOT NULL DEFAULT 0,
  JJModelID INTEGER NOT NULL DEFAULT 0,
  CJModelID INTEGER NOT NULL DEFAULT 0,
  LPModelID INTEGER NOT NULL DEFAULT 0,
  TmpSelStu INTEGER NOT NULL DEFAULT 0,
  FaceStyle INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TRes_Pub ON TRes(PubID, PMSort);
CREATE INDEX IX_TRes_Prov ON TRes(ProvID);
-- Lot codes are told apart without regard to case; the unique constraint above compares exactly.
CREATE INDEX IX_TRes_CodeNoCase ON TRes(ResCode COLLATE NOCASE);

CREATE TABLE TResPara (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ResID INTEGER NOT NULL DEFAULT -1,
  ParaName TEXT DEFAULT '',
  ParaType TEXT DEFAULT '文本',
  ParaValue TEXT DEFAULT '',
  FormatStr TEXT DEFAULT '',
  Unit TEXT DEFAULT '',
  DefaultSelect TEXT DEFAULT '',
  HisSelect TEXT DEFAULT '',
  CalcStr TEXT DEFAULT '',
  NoNull INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TResPara_Res ON TResPara(ResID);

CREATE TABLE TResFJ (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  FJType INTEGER NOT NULL DEFAULT 0,
  FJName TEXT DEFAULT '',
  FileName TEXT DEFAULT '',
  AsMainMap INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IX_TResFJ_Main ON TResFJ(MainID);

CREATE TABLE TResHP (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ResID INTEGER NOT NULL DEFAULT -1,
  HPCode INTEGER NOT NULL DEFAULT 0,
  ClientName TEXT DEFAULT ''
);
CREATE INDEX IX_TResHP_Res ON TResHP(ResID);

CREATE TABLE TRegisterMain (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  BillID TEXT DEFAULT '',
  DvpID INTEGER NOT NULL DEFAULT -1,
  PubID INTEGER NOT NULL DEFAULT -1,
  PubNo TEXT DEFAULT '',
  RegTime TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')),
  HPCode INTEGER,
  EarnestMoney REAL NOT NULL DEFAULT 0,
  BZJStu INTEGER NOT NULL DEFAULT 0,
  ZGQRPrinted INTEGER NOT NULL DEFAULT 0,
  CanBuy INTEGER NOT NULL DEFAULT 1,
  AllPP INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IX_TRegisterMain_Pub ON TRegisterMain(PubID, HPCode);
CREATE INDEX IX_TRegisterMain_RegTime ON TRegisterMain(RegTime, ID);
CREATE INDEX IX_TRegisterMain_Dvp ON TRegisterMain(DvpID, PubNo);
CREATE INDEX IX_TRegisterMain_PubNo ON TRegisterMain(PubNo);
-- The number and the deposits (in units of 0.0001 万元, each deposit rounded to that first) of the
-- registrations in each printed and refunded state. The triggers keep it in step with every
-- writer of the registrations, so that the registration list's totals over all seasons are read
-- from a few rows.
CREATE TABLE TRegisterTotals (
  ZGQRPrinted INTEGER NOT NULL,
  BZJStu INTEGER NOT NULL,
  Registrations INTEGER NOT NULL DEFAULT 0,
  Units INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (ZGQRPrinted, BZJStu)
);
CREATE TRIGGER TR_TRegisterMain_TotalsInsert AFTER INSERT ON TRegisterMain BEGIN
  INSERT INTO TRegisterTotals (ZGQRPrinted, BZJStu, Registrations, Units)
    VALUES (NEW.ZGQRPrinted, NEW.BZJStu, 1, CAST(round(NEW.EarnestMoney * 10000) AS INTEGER))
    ON CONFLICT (ZGQRPrinted, BZJStu) DO UPDATE SET Registrations = Registrations + 1, Units = Units + excluded.Units;
END;
CREATE TRIGGER TR_TRegisterMain_TotalsDelete AFTER DELETE ON TRegisterMain BEGIN
  UPDATE TRegisterTotals SET Registrations = Registrations - 1,
                             Units = Units - CAST(round(OLD.EarnestMoney * 10000) AS INTEGER)
    WHERE ZGQRPrinted = OLD.ZGQRPrinted AND BZJStu = OLD.BZJStu;
END;
CREATE TRIGGER TR_TRegisterMain_TotalsUpdate AFTER UPDATE OF EarnestMoney, ZGQRPrinted, BZJStu ON TRegisterMain BEGIN
  UPDATE TRegisterTotals SET Registrations = Registrations - 1,
                             Units = Units - CAST(round(OLD.EarnestMoney * 10000) AS INTEGER)
    WHERE ZGQRPrinted = OLD.ZGQRPrinted AND BZJStu = OLD.BZJStu;
  INSERT INTO TRegisterTotals (ZGQRPrinted, BZJStu, Registrations, Units)
    VALUES (NEW.ZGQRPrinted, NEW.BZJStu, 1, CAST(round(NEW.EarnestMoney * 10000) AS INTEGER))
    ON CONFLICT (ZGQRPrinted, BZJStu) DO UPDATE SET Registrations = Registrations + 1, Units = Units + excluded.Units;
END;
-- The numeric serial of each month's registration numbers ("BM202403-0042" -> "BM202403-", 42),
-- read like the bill numbers' below.
CREATE INDEX IX_TRegisterMain_BillSerial
  ON TRegisterMain(substr(BillID, 1, 9), CAST(substr(BillID, 10) AS INTEGER))
  WHERE length(BillID) > 9 AND substr(BillID, 10) NOT GLOB '*[^0-9]*';

CREATE TABLE TRegisterResDetail (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  ResID INTEGER NOT NULL DEFAULT -1,
  PMSort INTEGER NOT NULL DEFAULT 0,
  ResCode TEXT DEFAULT '',
  ResName TEXT DEFAULT '',
  EarnestMoney REAL NOT NULL DEFAULT 0
);
CREATE INDEX IX_TRegisterResDetail_Main ON TRegisterResDetail(MainID, ResID);
CREATE INDEX IX_TRegisterResDetail_Res ON TRegisterResDetail(ResID);

CREATE TABLE TRegisterUnionDetail (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  MainID INTEGER NOT NULL DEFAULT -1,
  DvpID INTEGER NOT NULL DEFAULT -1,
  DvpName TEXT DEFAULT ''
);
CREATE INDEX IX_TRegisterUnionDetail_Main ON TRegisterUnionDetail(MainID);

CREATE TABLE TSaleDetailed (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PubID INTEGER NOT NULL DEFAULT -1,
  PubNo TEXT DEFAULT '',
  ResID INTEGER NOT NULL DEFAULT -1,
  PMSort INTEGER NOT NULL DEFAULT 0,
  DvpID INTEGER NOT NULL DEFAULT -1,
  OcrOrder INTEGER NOT NULL DEFAULT 0,
  JPTimes INTEGER NOT NULL DEFAULT 0,
  HPCode INTEGER NOT NULL DEFAULT 0,
  Price REAL NOT NULL DEFAULT 0,
  Total REAL NOT NULL DEFAULT 0,
  OcrTime TEXT,
  ZCR TEXT DEFAULT '', PMZC TEXT DEFAULT '', JDR TEXT DEFAULT '', JDJG TEXT DEFAULT '',
  PMAddress TEXT DEFAULT ''
);
CREATE INDEX IX_TSaleDetailed_Lot ON TSaleDetailed(PubID, ResID, OcrOrder);
CREATE INDEX IX_TSaleDetailed_Res ON TSaleDetailed(ResID, HPCode);

-- Past texts of the officer and venue boxes of the bid log, each with the number of bids that
-- carry it. The triggers keep it in step with every writer of the log, so the drop-down
-- histories read the distinct values here instead of scanning every bid of every season.
CREATE TABLE TSaleDetailedHistory (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Field TEXT NOT NULL,
  Value TEXT NOT NULL,
  Uses INTEGER NOT NULL DEFAULT 0,
  UNIQUE (Field, Value)
);
CREATE TRIGGER TR_TSaleDetailed_HistoryInsert AFTER INSERT ON TSaleDetailed BEGIN
  INSERT INTO TSaleDetailedHistory (Field, Value, Uses)
    SELECT f, v, 1 FROM (SELECT 'ZCR' AS f, NEW.ZCR AS v UNION ALL SELECT 'PMZC', NEW.PMZC
                         UNION ALL SELECT 'JDR', NEW.JDR UNION ALL SELECT 'JDJG', NEW.JDJG
                         UNION ALL SELECT 'PMAddress', NEW.PMAddress)
    WHERE v IS NOT NULL AND v <> ''
    ON CONFLICT (Field, Value) DO UPDATE SET Uses = Uses + 1;
END;
CREATE TRIGGER TR_TSaleDetailed_HistoryDelete AFTER DELETE ON TSaleDetailed BEGIN
  UPDATE TSaleDetailedHistory SET Uses = Uses - 1
    WHERE (Field = 'ZCR' AND Value = OLD.ZCR) OR (Field = 'PMZC' AND Value = OLD.PMZC)
       OR (Field = 'JDR' AND Value = OLD.JDR) OR (Field = 'JDJG' AND Value = OLD.JDJG)
       OR (Field = 'PMAddress' AND Value = OLD.PMAddress);
  DELETE FROM TSaleDetailedHistory
    WHERE Uses <= 0 AND ((Field = 'ZCR' AND Value = OLD.ZCR) OR (Field = 'PMZC' AND Value = OLD.PMZC)
       OR (Field = 'JDR' AND Value = OLD.JDR) OR (Field = 'JDJG' AND Value = OLD.JDJG)
       OR (Field = 'PMAddress' AND Value = OLD.PMAddress));
END;
CREATE TRIGGER TR_TSaleDetailed_HistoryUpdate AFTER UPDATE OF ZCR, PMZC, JDR, JDJG, PMAddress ON TSaleDetailed BEGIN
  UPDATE TSaleDetailedHistory SET Uses = Uses - 1
    WHERE (Field = 'ZCR' AND Value = OLD.ZCR) OR (Field = 'PMZC' AND Value = OLD.PMZC)
       OR (Field = 'JDR' AND Value = OLD.JDR) OR (Field = 'JDJG' AND Value = OLD.JDJG)
       OR (Field = 'PMAddress' AND Value = OLD.PMAddress);
  DELETE FROM TSaleDetailedHistory
    WHERE Uses <= 0 AND ((Field = 'ZCR' AND Value = OLD.ZCR) OR (Field = 'PMZC' AND Value = OLD.PMZC)
       OR (Field = 'JDR' AND Value = OLD.JDR) OR (Field = 'JDJG' AND Value = OLD.JDJG)
       OR (Field = 'PMAddress' AND Value = OLD.PMAddress));
  INSERT INTO TSaleDetailedHistory (Field, Value, Uses)
    SELECT f, v, 1 FROM (SELECT 'ZCR' AS f, NEW.ZCR AS v UNION ALL SELECT 'PMZC', NEW.PMZC
                         UNION ALL SELECT 'JDR', NEW.JDR UNION ALL SELECT 'JDJG', NEW.JDJG
                         UNION ALL SELECT 'PMAddress', NEW.PMAddress)
    WHERE v IS NOT NULL AND v <> ''
    ON CONFLICT (Field, Value) DO UPDATE SET Uses = Uses + 1;
END;

CREATE TABLE TSaleSuccess (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  BillID TEXT DEFAULT '',
  PubID INTEGER NOT NULL DEFAULT -1,
  PMSort INTEGER NOT NULL DEFAULT 0,
  ResID INTEGER NOT NULL DEFAULT -1,
  ResCode TEXT DEFAULT '',
  ResTYpe INTEGER NOT NULL DEFAULT 0,
  SaleType INTEGER NOT NULL DEFAULT 1,
  DvpID INTEGER NOT NULL DEFAULT -1,
  HpCode INTEGER,
  DvpName TEXT,
  Qty REAL NOT NULL DEFAULT 0,
  Price REAL NOT NULL DEFAULT 0,
  Total REAL NOT NULL DEFAULT 0,
  OcrTime TEXT,
  SaleYear TEXT DEFAULT '',
  SaleMonth TEXT DEFAULT '',
  SaleQuarter TEXT DEFAULT '',
  DVPCustRate REAL NOT NULL DEFAULT 0,
  DVPCustTotal REAL NOT NULL DEFAULT 0,
  PRVCustRate REAL NOT NULL DEFAULT 0,
  PRVCustTotal REAL NOT NULL DEFAULT 0,
  BXCust REAL NOT NULL DEFAULT 0,
  TLCust REAL NOT NULL DEFAULT 0,
  OtherCust REAL NOT NULL DEFAULT 0
);
CREATE INDEX IX_TSaleSuccess_Pub ON TSaleSuccess(PubID, ResID);
CREATE INDEX IX_TSaleSuccess_Bill ON TSaleSuccess(BillID);
CREATE INDEX IX_TSaleSuccess_OcrTime ON TSaleSuccess(OcrTime);
CREATE INDEX IX_TSaleSuccess_Res ON TSaleSuccess(ResID);
-- Everything the deal statistics read of a deal, so that a count over years of deals reads this
-- narrow index instead of the wide rows.
CREATE INDEX IX_TSaleSuccess_Stats
  ON TSaleSuccess(SaleType, ResTYpe, SaleYear, SaleQuarter, DvpID, PubID, ResID, Total, DVPCustTotal, PRVCustTotal);
-- The numeric serial of each year's bill numbers ("2024-0042" -> "2024-", 42); the next bill
-- number reads the largest entry of its year. Serials with anything but digits stay out.
CREATE INDEX IX_TSaleSuccess_BillSerial
  ON TSaleSuccess(substr(BillID, 1, 5), CAST(substr(BillID, 6) AS INTEGER))
  WHERE length(BillID) > 5 AND substr(BillID, 6) NOT GLOB '*[^0-9]*';

CREATE TABLE TShowContent (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Content TEXT DEFAULT ''
);

-- Deal rows as the statistics read them; LEFT JOINs keep deals without a consignor or bidder.
CREATE VIEW V_Sale AS
  SELECT s.ID AS ID, s.SaleYear AS SaleYear, s.SaleQuarter AS SaleQuarter, s.ResTYpe AS ResType,
         b.Name AS DvpName, p.PubCode AS PubCode, pv.Name AS ProvName,
         s.Total AS Total, s.DVPCustTotal AS DVPCustTotal, s.PRVCustTotal AS PRVCustTotal,
         s.SaleType AS SaleType
  FROM TSaleSuccess s
  LEFT JOIN TBuy b ON b.ID = s.DvpID
  LEFT JOIN TPubMain p ON p.ID = s.PubID
  LEFT JOIN TRes r ON r.ID = s.ResID
  LEFT JOIN TBuy pv ON pv.ID = r.ProvID;

-- The program keeps IDs in 32-bit integers: a row numbered past 2147483647 would come back as a
-- negative number and be lost to every window that looks it up. Such a row is refused with a
-- cause the windows name, and the statement that wrote it is undone, so nothing is half stored.
CREATE TRIGGER TR_TPara_IdLimit AFTER INSERT ON TPara WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TPara');
END;
CREATE TRIGGER TR_TCastRate_IdLimit AFTER INSERT ON TCastRate WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TCastRate');
END;
CREATE TRIGGER TR_TExdPara_IdLimit AFTER INSERT ON TExdPara WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TExdPara');
END;
CREATE TRIGGER TR_TExdParaDetail_IdLimit AFTER INSERT ON TExdParaDetail WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TExdParaDetail');
END;
CREATE TRIGGER TR_TCalcField_IdLimit AFTER INSERT ON TCalcField WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TCalcField');
END;
CREATE TRIGGER TR_TWordModel_IdLimit AFTER INSERT ON TWordModel WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TWordModel');
END;
CREATE TRIGGER TR_TFaceModel_IdLimit AFTER INSERT ON TFaceModel WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TFaceModel');
END;
CREATE TRIGGER TR_THP_IdLimit AFTER INSERT ON THP WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：THP');
END;
CREATE TRIGGER TR_TWHBL_IdLimit AFTER INSERT ON TWHBL WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TWHBL');
END;
CREATE TRIGGER TR_TCustprovince_IdLimit AFTER INSERT ON TCustprovince WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TCustprovince');
END;
CREATE TRIGGER TR_TCustcity_IdLimit AFTER INSERT ON TCustcity WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TCustcity');
END;
CREATE TRIGGER TR_TEmployee_IdLimit AFTER INSERT ON TEmployee WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TEmployee');
END;
CREATE TRIGGER TR_TBuy_IdLimit AFTER INSERT ON TBuy WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TBuy');
END;
CREATE TRIGGER TR_TBuyLinker_IdLimit AFTER INSERT ON TBuyLinker WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TBuyLinker');
END;
CREATE TRIGGER TR_TPubMain_IdLimit AFTER INSERT ON TPubMain WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TPubMain');
END;
CREATE TRIGGER TR_TPubModel_IdLimit AFTER INSERT ON TPubModel WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TPubModel');
END;
CREATE TRIGGER TR_TRes_IdLimit AFTER INSERT ON TRes WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TRes');
END;
CREATE TRIGGER TR_TResPara_IdLimit AFTER INSERT ON TResPara WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TResPara');
END;
CREATE TRIGGER TR_TResFJ_IdLimit AFTER INSERT ON TResFJ WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TResFJ');
END;
CREATE TRIGGER TR_TResHP_IdLimit AFTER INSERT ON TResHP WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TResHP');
END;
CREATE TRIGGER TR_TRegisterMain_IdLimit AFTER INSERT ON TRegisterMain WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TRegisterMain');
END;
CREATE TRIGGER TR_TRegisterResDetail_IdLimit AFTER INSERT ON TRegisterResDetail WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TRegisterResDetail');
END;
CREATE TRIGGER TR_TRegisterUnionDetail_IdLimit AFTER INSERT ON TRegisterUnionDetail WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TRegisterUnionDetail');
END;
CREATE TRIGGER TR_TSaleDetailed_IdLimit AFTER INSERT ON TSaleDetailed WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TSaleDetailed');
END;
CREATE TRIGGER TR_TSaleDetailedHistory_IdLimit AFTER INSERT ON TSaleDetailedHistory WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TSaleDetailedHistory');
END;
CREATE TRIGGER TR_TSaleSuccess_IdLimit AFTER INSERT ON TSaleSuccess WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TSaleSuccess');
END;
CREATE TRIGGER TR_TShowContent_IdLimit AFTER INSERT ON TShowContent WHEN NEW.ID > 2147483647 BEGIN
  SELECT RAISE(ABORT, '记录编号已用尽（上限 2147483647）：TShowContent');
END;

-- Delivered rows.
-- The delivered administrator password is empty; like every password it is kept only as its hash.
INSERT INTO TPara (EntName, ServerCustStyle, SHowHisPubOnStart, HintAutoBakOnClose, HPSelectGridColor, ClientVerExd, ManagerPass)
  VALUES ('', 0, 1, 1, 5951908, '2026121201',
          'pbkdf2-sha256$100000$mpxKTUlNvBjpjoxUG+G9yQ==$IK5EFNEb2QovPdW7tapC5fju+Y2I9RJ74Pjc+K4+VqM=');
INSERT INTO TWHBL (USD, HKD, EUR) VALUES (0, 0, 0);
INSERT INTO TShowContent (Content) VALUES ('');
-- Provinces and their cities for the region picker; a city's cityID is its division code,
-- cities the staff add later get "000111" and the next ID.
INSERT INTO TCustprovince (province, provinceID) VALUES
  ('北京市', '110000'),
  ('天津市', '120000'),
  ('河北省', '130000'),
  ('山西省', '140000'),
  ('内蒙古自治区', '150000'),
  ('辽宁省', '210000'),
  ('吉林省', '220000'),
  ('黑龙江省', '230000'),
  ('上海市', '310000'),
  ('江苏省', '320000'),
  ('浙江省', '330000'),
  ('安徽省', '340000'),
  ('福建省', '350000'),
  ('江西省', '360000'),
  ('山东省', '370000'),
  ('河南省', '410000'),
  ('湖北省', '420000'),
  ('湖南省', '430000'),
  ('广东省', '440000'),
  ('广西壮族自治区', '450000'),
  ('海南省', '460000'),
  ('重庆市', '500000'),
  ('四川省', '510000'),
  ('贵州省', '520000'),
  ('云南省', '530000'),
  ('西藏自治区', '540000'),
  ('陕西省', '610000'),
  ('甘肃省', '620000'),
  ('青海省', '630000'),
  ('宁夏回族自治区', '640000'),
  ('新疆维吾尔自治区', '650000');
INSERT INTO TCustcity (ID, cityID, city, father) VALUES
  (1, '110101', '东城区', '110000'),
  (2, '110102', '西城区', '110000'),
  (3, '110105', '朝阳区', '110000'),
  (4, '110106', '丰台区', '110000'),
  (5, '110107', '石景山区', '110000'),
  (6, '110108', '海淀区', '110000'),
  (7, '110109', '门头沟区', '110000'),
  (8, '110111', '房山区', '110000'),
  (9, '110112', '通州区', '110000'),
  (10, '110113', '顺义区', '110000'),
  (11, '110114', '昌平区', '110000'),
  (12, '110115', '大兴区', '110000'),
  (13, '110116', '怀柔区', '110000'),
  (14, '110117', '平谷区', '110000'),
  (15, '110118', '密云区', '110000'),
  (16, '110119', '延庆区', '110000'),
  (17, '120101', '和平区', '120000'),
  (18, '120102', '河东区', '120000'),
  (19, '120103', '河西区', '120000'),
  (20, '120104', '南开区', '120000'),
  (21, '120105', '河北区', '120000'),
  (22, '120106', '红桥区', '120000'),
  (23, '120110', '东丽区', '120000'),
  (24, '120111', '西青区', '120000'),
  (25, '120112', '津南区', '120000'),
  (26, '120113', '北辰区', '120000'),
  (27, '120114', '武清区', '120000'),
  (28, '120115', '宝坻区', '120000'),
  (29, '120116', '滨海新区', '120000'),
  (30, '120117', '宁河区', '120000'),
  (31, '120118', '静海区', '120000'),
  (32, '120119', '蓟州区', '120000'),
  (33, '130100', '石家庄市', '130000'),
  (34, '130200', '唐山市', '130000'),
  (35, '130300', '秦皇岛市', '130000'),
  (36, '130400', '邯郸市', '130000'),
  (37, '130500', '邢台市', '130000'),
  (38, '130600', '保定市', '130000'),
  (39, '130700', '张家口市', '130000'),
  (40, '130800', '承德市', '130000'),
  (41, '130900', '沧州市', '130000'),
  (42, '131000', '廊坊市', '130000'),
  (43, '131100', '衡水市', '130000'),
  (44, '140100', '太原市', '140000'),
  (45, '140200', '大同市', '140000'),
  (46, '140300', '阳泉市', '140000'),
  (47, '140400', '长治市', '140000'),
  (48, '140500', '晋城市', '140000'),
  (49, '140600', '朔州市', '140000'),
  (50, '140700', '晋中市', '140000'),
  (51, '140800', '运城市', '140000'),
  (52, '140900', '忻州市', '140000'),
  (53, '141000', '临汾市', '140000'),
  (54, '141100', '吕梁市', '140000'),
  (55, '150100', '呼和浩特市', '150000'),
  (56, '150200', '包头市', '150000'),
  (57, '150300', '乌海市', '150000'),
  (58, '150400', '赤峰市', '150000'),
  (59, '150500', '通辽市', '150000'),
  (60, '150600', '鄂尔多斯市', '150000'),
  (61, '150700', '呼伦贝尔市', '150000'),
  (62, '150800', '巴彦淖尔市', '150000'),
  (63, '150900', '乌兰察布市', '150000'),
  (64, '152200', '兴安盟', '150000'),
  (65, '152500', '锡林郭勒盟', '150000'),
  (66, '152900', '阿拉善盟', '150000'),
  (67, '210100', '沈阳市', '210000'),
  (68, '210200', '大连市', '210000'),
  (69, '210300', '鞍山市', '210000'),
  (70, '210400', '抚顺市', '210000'),
  (71, '210500', '本溪市', '210000'),
  (72, '210600', '丹东市', '210000'),
  (73, '210700', '锦州市', '210000'),
  (74, '210800', '营口市', '210000'),
  (75, '210900', '阜新市', '210000'),
  (76, '211000', '辽阳市', '210000'),
  (77, '211100', '盘锦市', '210000'),
  (78, '211200', '铁岭市', '210000'),
  (79, '211300', '朝阳市', '210000'),
  (80, '211400', '葫芦岛市', '210000'),
  (81, '220100', '长春市', '220000'),
  (82, '220200', '吉林市', '220000'),
  (83, '220300', '四平市', '220000'),
  (84, '220400', '辽源市', '220000'),
  (85, '220500', '通化市', '220000'),
  (86, '220600', '白山市', '220000'),
  (87, '220700', '松原市', '220000'),
  (88, '220800', '白城市', '220000'),
  (89, '222400', '延边朝鲜族自治州', '220000'),
  (90, '230100', '哈尔滨市', '230000'),
  (91, '230200', '齐齐哈尔市', '230000'),
  (92, '230300', '鸡西市', '230000'),
  (93, '230400', '鹤岗市', '230000'),
  (94, '230500', '双鸭山市', '230000'),
  (95, '230600', '大庆市', '230000'),
  (96, '230700', '伊春市', '230000'),
  (97, '230800', '佳木斯市', '230000'),
  (98, '230900', '七台河市', '230000'),
  (99, '231000', '牡丹江市', '230000'),
  (100, '231100', '黑河市', '230000'),
  (101, '231200', '绥化市', '230000'),
  (102, '232700', '大兴安岭地区', '230000'),
  (103, '310101', '黄浦区', '310000'),
  (104, '310104', '徐汇区', '310000'),
  (105, '310105', '长宁区', '310000'),
  (106, '310106', '静安区', '310000'),
  (107, '310107', '普陀区', '310000'),
  (108, '310109', '虹口区', '310000'),
  (109, '310110', '杨浦区', '310000'),
  (110, '310112', '闵行区', '310000'),
  (111, '310113', '宝山区', '310000'),
  (112, '310114', '嘉定区', '310000'),
  (113, '310115', '浦东新区', '310000'),
  (114, '310116', '金山区', '310000'),
  (115, '310117', '松江区', '310000'),
  (116, '310118', '青浦区', '310000'),
  (117, '310120', '奉贤区', '310000'),
  (118, '310151', '崇明区', '310000'),
  (119, '320100', '南京市', '320000'),
  (120, '320200', '无锡市', '320000'),
  (121, '320300', '徐州市', '320000'),
  (122, '320400', '常州市', '320000'),
  (123, '320500', '苏州市', '320000'),
  (124, '320600', '南通市', '320000'),
  (125, '320700', '连云港市', '320000'),
  (126, '320800', '淮安市', '320000'),
  (127, '320900', '盐城市', '320000'),
  (128, '321000', '扬州市', '320000'),
  (129, '321100', '镇江市', '320000'),
  (130, '321200', '泰州市', '320000'),
  (131, '321300', '宿迁市', '320000'),
  (132, '330100', '杭州市', '330000'),
  (133, '330200', '宁波市', '330000'),
  (134, '330300', '温州市', '330000'),
  (135, '330400', '嘉兴市', '330000'),
  (136, '330500', '湖州市', '330000'),
  (137, '330600', '绍兴市', '330000'),
  (138, '330700', '金华市', '330000'),
  (139, '330800', '衢州市', '330000'),
  (140, '330900', '舟山市', '330000'),
  (141, '331000', '台州市', '330000'),
  (142, '331100', '丽水市', '330000'),
  (143, '340100', '合肥市', '340000'),
  (144, '340200', '芜湖市', '340000'),
  (145, '340300', '蚌埠市', '340000'),
  (146, '340400', '淮南市', '340000'),
  (147, '340500', '马鞍山市', '340000'),
  (148, '340600', '淮北市', '340000'),
  (149, '340700', '铜陵市', '340000'),
  (150, '340800', '安庆市', '340000'),
  (151, '341000', '黄山市', '340000'),
  (152, '341100', '滁州市', '340000'),
  (153, '341200', '阜阳市', '340000'),
  (154, '341300', '宿州市', '340000'),
  (155, '341500', '六安市', '340000'),
  (156, '341600', '亳州市', '340000'),
  (157, '341700', '池州市', '340000'),
  (158, '341800', '宣城市', '340000'),
  (159, '350100', '福州市', '350000'),
  (160, '350200', '厦门市', '350000'),
  (161, '350300', '莆田市', '350000'),
  (162, '350400', '三明市', '350000'),
  (163, '350500', '泉州市', '350000'),
  (164, '350600', '漳州市', '350000'),
  (165, '350700', '南平市', '350000'),
  (166, '350800', '龙岩市', '350000'),
  (167, '350900', '宁德市', '350000'),
  (168, '360100', '南昌市', '360000'),
  (169, '360200', '景德镇市', '360000'),
  (170, '360300', '萍乡市', '360000'),
  (171, '360400', '九江市', '360000'),
  (172, '360500', '新余市', '360000'),
  (173, '360600', '鹰潭市', '360000'),
  (174, '360700', '赣州市', '360000'),
  (175, '360800', '吉安市', '360000'),
  (176, '360900', '宜春市', '360000'),
  (177, '361000', '抚州市', '360000'),
  (178, '361100', '上饶市', '360000'),
  (179, '370100', '济南市', '370000'),
  (180, '370200', '青岛市', '370000'),
  (181, '370300', '淄博市', '370000'),
  (182, '370400', '枣庄市', '370000'),
  (183, '370500', '东营市', '370000'),
  (184, '370600', '烟台市', '370000'),
  (185, '370700', '潍坊市', '370000'),
  (186, '370800', '济宁市', '370000'),
  (187, '370900', '泰安市', '370000'),
  (188, '371000', '威海市', '370000'),
  (189, '371100', '日照市', '370000'),
  (190, '371300', '临沂市', '370000'),
  (191, '371400', '德州市', '370000'),
  (192, '371500', '聊城市', '370000'),
  (193, '371600', '滨州市', '370000'),
  (194, '371700', '菏泽市', '370000'),
  (195, '410100', '郑州市', '410000'),
  (196, '410200', '开封市', '410000'),
  (197, '410300', '洛阳市', '410000'),
  (198, '410400', '平顶山市', '410000'),
  (199, '410500', '安阳市', '410000'),
  (200, '410600', '鹤壁市', '410000'),
  (201, '410700', '新乡市', '410000'),
  (202, '410800', '焦作市', '410000'),
  (203, '410900', '濮阳市', '410000'),
  (204, '411000', '许昌市', '410000'),
  (205, '411100', '漯河市', '410000'),
  (206, '411200', '三门峡市', '410000'),
  (207, '411300', '南阳市', '410000'),
  (208, '411400', '商丘市', '410000'),
  (209, '411500', '信阳市', '410000'),
  (210, '411600', '周口市', '410000'),
  (211, '411700', '驻马店市', '410000'),
  (212, '419001', '济源市', '410000'),
  (213, '420100', '武汉市', '420000'),
  (214, '420200', '黄石市', '420000'),
  (215, '420300', '十堰市', '420000'),
  (216, '420500', '宜昌市', '420000'),
  (217, '420600', '襄阳市', '420000'),
  (218, '420700', '鄂州市', '420000'),
  (219, '420800', '荆门市', '420000'),
  (220, '420900', '孝感市', '420000'),
  (221, '421000', '荆州市', '420000'),
  (222, '421100', '黄冈市', '420000'),
  (223, '421200', '咸宁市', '420000'),
  (224, '421300', '随州市', '420000'),
  (225, '422800', '恩施土家族苗族自治州', '420000'),
  (226, '429004', '仙桃市', '420000'),
  (227, '429005', '潜江市', '420000'),
  (228, '429006', '天门市', '420000'),
  (229, '429021', '神农架林区', '420000'),
  (230, '430100', '长沙市', '430000'),
  (231, '430200', '株洲市', '430000'),
  (232, '430300', '湘潭市', '430000'),
  (233, '430400', '衡阳市', '430000'),
  (234, '430500', '邵阳市', '430000'),
  (235, '430600', '岳阳市', '430000'),
  (236, '430700', '常德市', '430000'),
  (237, '430800', '张家界市', '430000'),
  (238, '430900', '益阳市', '430000'),
  (239, '431000', '郴州市', '430000'),
  (240, '431100', '永州市', '430000'),
  (241, '431200', '怀化市', '430000'),
  (242, '431300', '娄底市', '430000'),
  (243, '433100', '湘西土家族苗族自治州', '430000'),
  (244, '440100', '广州市', '440000'),
  (245, '440200', '韶关市', '440000'),
  (246, '440300', '深圳市', '440000'),
  (247, '440400', '珠海市', '440000'),
  (248, '440500', '汕头市', '440000'),
  (249, '440600', '佛山市', '440000'),
  (250, '440700', '江门市', '440000'),
  (251, '440800', '湛江市', '440000'),
  (252, '440900', '茂名市', '440000'),
  (253, '441200', '肇庆市', '440000'),
  (254, '441300', '惠州市', '440000'),
  (255, '441400', '梅州市', '440000'),
  (256, '441500', '汕尾市', '440000'),
  (257, '441600', '河源市', '440000'),
  (258, '441700', '阳江市', '440000'),
  (259, '441800', '清远市', '440000'),
  (260, '441900', '东莞市', '440000'),
  (261, '442000', '中山市', '440000'),
  (262, '445100', '潮州市', '440000'),
  (263, '445200', '揭阳市', '440000'),
  (264, '445300', '云浮市', '440000'),
  (265, '450100', '南宁市', '450000'),
  (266, '450200', '柳州市', '450000'),
  (267, '450300', '桂林市', '450000'),
  (268, '450400', '梧州市', '450000'),
  (269, '450500', '北海市', '450000'),
  (270, '450600', '防城港市', '450000'),
  (271, '450700', '钦州市', '450000'),
  (272, '450800', '贵港市', '450000'),
  (273, '450900', '玉林市', '450000'),
  (274, '451000', '百色市', '450000'),
  (275, '451100', '贺州市', '450000'),
  (276, '451200', '河池市', '450000'),
  (277, '451300', '来宾市', '450000'),
  (278, '451400', '崇左市', '450000'),
  (279, '460100', '海口市', '460000'),
  (280, '460200', '三亚市', '460000'),
  (281, '460300', '三沙市', '460000'),
  (282, '460400', '儋州市', '460000'),
  (283, '469001', '五指山市', '460000'),
  (284, '469002', '琼海市', '460000'),
  (285, '469005', '文昌市', '460000'),
  (286, '469006', '万宁市', '460000'),
  (287, '469007', '东方市', '460000'),
  (288, '469021', '定安县', '460000'),
  (289, '469022', '屯昌县', '460000'),
  (290, '469023', '澄迈县', '460000'),
  (291, '469024', '临高县', '460000'),
  (292, '469025', '白沙黎族自治县', '460000'),
  (293, '469026', '昌江黎族自治县', '460000'),
  (294, '469027', '乐东黎族自治县', '460000'),
  (295, '469028', '陵水黎族自治县', '460000'),
  (296, '469029', '保亭黎族苗族自治县', '460000'),
  (297, '469030', '琼中黎族苗族自治县', '460000'),
  (298, '500101', '万州区', '500000'),
  (299, '500102', '涪陵区', '500000'),
  (300, '500103', '渝中区', '500000'),
  (301, '500104', '大渡口区', '500000'),
  (302, '500105', '江北区', '500000'),
  (303, '500106', '沙坪坝区', '500000'),
  (304, '500107', '九龙坡区', '500000'),
  (305, '500108', '南岸区', '500000'),
  (306, '500109', '北碚区', '500000'),
  (307, '500110', '綦江区', '500000'),
  (308, '500111', '大足区', '500000'),
  (309, '500112', '渝北区', '500000'),
  (310, '500113', '巴南区', '500000'),
  (311, '500114', '黔江区', '500000'),
  (312, '500115', '长寿区', '500000'),
  (313, '500116', '江津区', '500000'),
  (314, '500117', '合川区', '500000'),
  (315, '500118', '永川区', '500000'),
  (316, '500119', '南川区', '500000'),
  (317, '500120', '璧山区', '500000'),
  (318, '500151', '铜梁区', '500000'),
  (319, '500152', '潼南区', '500000'),
  (320, '500153', '荣昌区', '500000'),
  (321, '500154', '开州区', '500000'),
  (322, '500155', '梁平区', '500000'),
  (323, '500156', '武隆区', '500000'),
  (324, '500229', '城口县', '500000'),
  (325, '500230', '丰都县', '500000'),
  (326, '500231', '垫江县', '500000'),
  (327, '500233', '忠县', '500000'),
  (328, '500235', '云阳县', '500000'),
  (329, '500236', '奉节县', '500000'),
  (330, '500237', '巫山县', '500000'),
  (331, '500238', '巫溪县', '500000'),
  (332, '500240', '石柱土家族自治县', '500000'),
  (333, '500241', '秀山土家族苗族自治县', '500000'),
  (334, '500242', '酉阳土家族苗族自治县', '500000'),
  (335, '500243', '彭水苗族土家族自治县', '500000'),
  (336, '510100', '成都市', '510000'),
  (337, '510300', '自贡市', '510000'),
  (338, '510400', '攀枝花市', '510000'),
  (339, '510500', '泸州市', '510000'),
  (340, '510600', '德阳市', '510000'),
  (341, '510700', '绵阳市', '510000'),
  (342, '510800', '广元市', '510000'),
  (343, '510900', '遂宁市', '510000'),
  (344, '511000', '内江市', '510000'),
  (345, '511100', '乐山市', '510000'),
  (346, '511300', '南充市', '510000'),
  (347, '511400', '眉山市', '510000'),
  (348, '511500', '宜宾市', '510000'),
  (349, '511600', '广安市', '510000'),
  (350, '511700', '达州市', '510000'),
  (351, '511800', '雅安市', '510000'),
  (352, '511900', '巴中市', '510000'),
  (353, '512000', '资阳市', '510000'),
  (354, '513200', '阿坝藏族羌族自治州', '510000'),
  (355, '513300', '甘孜藏族自治州', '510000'),
  (356, '513400', '凉山彝族自治州', '510000'),
  (357, '520100', '贵阳市', '520000'),
  (358, '520200', '六盘水市', '520000'),
  (359, '520300', '遵义市', '520000'),
  (360, '520400', '安顺市', '520000'),
  (361, '520500', '毕节市', '520000'),
  (362, '520600', '铜仁市', '520000'),
  (363, '522300', '黔西南布依族苗族自治州', '520000'),
  (364, '522600', '黔东南苗族侗族自治州', '520000'),
  (365, '522700', '黔南布依族苗族自治州', '520000'),
  (366, '530100', '昆明市', '530000'),
  (367, '530300', '曲靖市', '530000'),
  (368, '530400', '玉溪市', '530000'),
  (369, '530500', '保山市', '530000'),
  (370, '530600', '昭通市', '530000'),
  (371, '530700', '丽江市', '530000'),
  (372, '530800', '普洱市', '530000'),
  (373, '530900', '临沧市', '530000'),
  (374, '532300', '楚雄彝族自治州', '530000'),
  (375, '532500', '红河哈尼族彝族自治州', '530000'),
  (376, '532600', '文山壮族苗族自治州', '530000'),
  (377, '532800', '西双版纳傣族自治州', '530000'),
  (378, '532900', '大理白族自治州', '530000'),
  (379, '533100', '德宏傣族景颇族自治州', '530000'),
  (380, '533300', '怒江傈僳族自治州', '530000'),
  (381, '533400', '迪庆藏族自治州', '530000'),
  (382, '540100', '拉萨市', '540000'),
  (383, '540200', '日喀则市', '540000'),
  (384, '540300', '昌都市', '540000'),
  (385, '540400', '林芝市', '540000'),
  (386, '540500', '山南市', '540000'),
  (387, '540600', '那曲市', '540000'),
  (388, '542500', '阿里地区', '540000'),
  (389, '610100', '西安市', '610000'),
  (390, '610200', '铜川市', '610000'),
  (391, '610300', '宝鸡市', '610000'),
  (392, '610400', '咸阳市', '610000'),
  (393, '610500', '渭南市', '610000'),
  (394, '610600', '延安市', '610000'),
  (395, '610700', '汉中市', '610000'),
  (396, '610800', '榆林市', '610000'),
  (397, '610900', '安康市', '610000'),
  (398, '611000', '商洛市', '610000'),
  (399, '620100', '兰州市', '620000'),
  (400, '620200', '嘉峪关市', '620000'),
  (401, '620300', '金昌市', '620000'),
  (402, '620400', '白银市', '620000'),
  (403, '620500', '天水市', '620000'),
  (404, '620600', '武威市', '620000'),
  (405, '620700', '张掖市', '620000'),
  (406, '620800', '平凉市', '620000'),
  (407, '620900', '酒泉市', '620000'),
  (408, '621000', '庆阳市', '620000'),
  (409, '621100', '定西市', '620000'),
  (410, '621200', '陇南市', '620000'),
  (411, '622900', '临夏回族自治州', '620000'),
  (412, '623000', '甘南藏族自治州', '620000'),
  (413, '630100', '西宁市', '630000'),
  (414, '630200', '海东市', '630000'),
  (415, '632200', '海北藏族自治州', '630000'),
  (416, '632300', '黄南藏族自治州', '630000'),
  (417, '632500', '海南藏族自治州', '630000'),
  (418, '632600', '果洛藏族自治州', '630000'),
  (419, '632700', '玉树藏族自治州', '630000'),
  (420, '632800', '海西蒙古族藏族自治州', '630000'),
  (421, '640100', '银川市', '640000'),
  (422, '640200', '石嘴山市', '640000'),
  (423, '640300', '吴忠市', '640000'),
  (424, '640400', '固原市', '640000'),
  (425, '640500', '中卫市', '640000'),
  (426, '650100', '乌鲁木齐市', '650000'),
  (427, '650200', '克拉玛依市', '650000'),
  (428, '650400', '吐鲁番市', '650000'),
  (429, '650500', '哈密市', '650000'),
  (430, '652300', '昌吉回族自治州', '650000'),
  (431, '652700', '博尔塔拉蒙古自治州', '650000'),
  (432, '652800', '巴音郭楞蒙古自治州', '650000'),
  (433, '652900', '阿克苏地区', '650000'),
  (434, '653000', '克孜勒苏柯尔克孜自治州', '650000'),
  (435, '653100', '喀什地区', '650000'),
  (436, '653200', '和田地区', '650000'),
  (437, '654000', '伊犁哈萨克自治州', '650000'),
  (438, '654200', '塔城地区', '650000'),
  (439, '654300', '阿勒泰地区', '650000'),
  (440, '659001', '石河子市', '650000'),
  (441, '659002', '阿拉尔市', '650000'),
  (442, '659003', '图木舒克市', '650000'),
  (443, '659004', '五家渠市', '650000'),
  (444, '659005', '北屯市', '650000'),
  (445, '659006', '铁门关市', '650000'),
  (446, '659007', '双河市', '650000'),
  (447, '659008', '可克达拉市', '650000'),
  (448, '659009', '昆玉市', '650000'),
  (449, '659010', '胡杨河市', '650000');
