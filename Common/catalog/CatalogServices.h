// The catalog's background machinery of the process brought up and down as
// one group, and the query service's connection callback. The group is the
// process's request manager (CDatabaseRequestManager::Instance) with its
// asynchronous request service and query service, and the process's
// connection pool (CDBConnectionPool::Instance).
//
//     CNotificationHandlers handlers;          // the shell's subscriber list
//     if (StartCatalogServices(&handlers)) ...  // once, on the UI thread
//     ...
//     PauseCatalogServices();                   // at exit (or from the crash filter)
//     StopCatalogServices();
//
// Start runs on the user-interface thread; pause and stop at exit, or on the
// thread whose exception ends the program. The stop accepts parts that never
// started. After it the pool refuses every request (619) for good.
#pragma once

class CDBConnection;
class CNotificationHandlers;

// Makes `handlers` (not owned; kept until after the stop) the notification
// target of the local catalog operations, then starts the asynchronous
// request service, then the pool's timeout thread (10 connections at most),
// then the query service with ReleaseQueryConnection as its callback; each
// step only when the one before succeeded (nothing is undone). 1 when every
// part started, else 0.
int StartCatalogServices(CNotificationHandlers* handlers);
// Suspends the asynchronous request service's workers. 1.
int PauseCatalogServices();
// Lets the workers a pause suspended run again, then stops the query
// service (its queries end), the pool, and the asynchronous request service,
// in this order; every worker has ended when it returns. 1.
int StopCatalogServices();
// The query service's callback after each query: gives `connection` back to
// the pool and, when `endHold` is set, ends the handle's hold on `held`: its
// optimisation ends and it stays pooled when `connection` was optimising,
// else it is closed. The pool's codes are not looked at. 1.
int ReleaseQueryConnection(CDBConnection* connection, CDBConnection* held, int endHold);
