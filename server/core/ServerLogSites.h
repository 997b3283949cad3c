#pragma once

#include <QtGlobal>

// Error numbers of the server's logging sites, so an entry in set/Log.txt points
// at what failed. Most sites have their own number; a few kinds of failure that
// many methods share (malformed parameters, a transaction that could not begin or
// commit, an unexpected exception) share one, and the entry names the method.
namespace LogSite {
constexpr qint64 GetConOpen = 201106151601;       // pool: opening an account set failed
constexpr qint64 GetConFolder = 201106151602;     // pool: folder name refused
constexpr qint64 UserCheckQuery = 201106151603;   // operator check query failed
constexpr qint64 QxGetCon = 201106151604;         // rights check: no connection
constexpr qint64 RelayQuery = 201106151605;       // refresh query failed
constexpr qint64 ZtLst = 201106151606;            // smGetZtLst
constexpr qint64 YhLbCon = 201106151607;          // smGetYhLb: no connection
constexpr qint64 YhLbQuery = 201106151608;        // smGetYhLb: query failed
constexpr qint64 DlYzCon = 201106151609;          // smDlYz: no connection
constexpr qint64 GetSjQuery = 201106151610;       // smGetSj1/2: a query failed
constexpr qint64 ExCmdStatement = 201106151611;   // smExCmd: a statement failed
constexpr qint64 ExCmdRelay = 201106151612;       // smExCmd: refresh and relay raised
constexpr qint64 ExCmd2Con = 201106151613;        // smExCmd2: no connection
constexpr qint64 ExCmd2Statement = 201106151614;  // smExCmd2: a statement failed (skipped)
constexpr qint64 ExCmd2Commit = 201106151615;     // smExCmd2: commit failed
constexpr qint64 RuleQuery = 201106151616;        // reading a numbering rule failed
constexpr qint64 NumberQuery = 201106151617;      // the highest-number query failed
constexpr qint64 DjbcAStatement = 201106151618;   // smDjbcA: a statement failed
constexpr qint64 DjbcARelay = 201106151619;       // smDjbcA: refresh and relay raised
constexpr qint64 DjbcUQuery = 201106151620;       // smDjbcU: reading the flags failed
constexpr qint64 DjbcUStatement = 201106151621;   // smDjbcU: a statement failed
constexpr qint64 DjbcURelay = 201106151622;       // smDjbcU: refresh and relay raised
constexpr qint64 ZfHfQuery = 201106151623;        // smDjZfHf: reading the flags failed
constexpr qint64 ZfHfStatement = 201106151624;    // smDjZfHf: the update failed
constexpr qint64 ZfHfRelay = 201106151625;        // smDjZfHf: refresh and relay raised
constexpr qint64 ScQuery = 201106151626;          // smDjSc: reading the flags failed
constexpr qint64 ScStatement = 201106151627;      // smDjSc: the delete failed
constexpr qint64 ScRelay = 201106151628;          // smDjSc: relay raised
constexpr qint64 MbStatement = 201106151629;      // smMbXg/smMbJr: the write failed
constexpr qint64 MbQuery = 201106151630;          // smMbXg/smMbJr: the lookup failed
constexpr qint64 ExitUnpack = 201106151631;       // smExit: unpacking or ending failed
constexpr qint64 BadParams = 201106151632;        // a call with parameters of the wrong shape
constexpr qint64 Unexpected = 201106151633;       // an error no method expected
constexpr qint64 ServiceStart = 201106151634;     // the service could not start
constexpr qint64 RegistryOpen = 201106151635;     // the registry could not be opened
constexpr qint64 NewBianHaoCon = 201106151636;    // smGetNewBianHao: no connection
constexpr qint64 TransactionStart = 201106151637; // a write transaction could not begin or commit
constexpr qint64 CreateZangTao = 201106151638;    // creating an account set failed
constexpr qint64 ServerStartup = 201106151639;    // headless start-up failed
constexpr qint64 ScheduledBackup = 202612130500;  // an unattended account-set backup failed
} // namespace LogSite
