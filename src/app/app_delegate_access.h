#pragma once

#include "app/app_delegate.h"

namespace verdany {

// The objects a delegate owns, for tests and the development tools that drive the application through
// them as a user or the system would. The wiring between the objects stays the delegate's own.
struct AppDelegateAccess {
    explicit AppDelegateAccess(AppDelegate& delegate)
        : store(delegate.store_),
          confirm(delegate.confirm_),
          work(delegate.work_),
          jobs(delegate.jobs_),
          desk(delegate.desk_),
          screen(delegate.screen_),
          windows(delegate.windows_),
          time(delegate.time_),
          light(delegate.light_),
          emptyPots(delegate.emptyPots_),
          saver(delegate.saver_),
          loader(delegate.loader_),
          gardening(delegate.gardening_),
          removal(delegate.removal_),
          care(delegate.care_),
          aside(delegate.aside_),
          panels(delegate.panels_),
          logExport(delegate.logExport_),
          saveWarning(delegate.saveWarning_),
          updates(delegate.updates_),
          statusMenu(delegate.statusMenu_),
          reporter(delegate.reporter_),
          guide(delegate.guide_) {}

    const PlantStore& store;
    ConfirmTip& confirm;
    SerialQueue& work;
    PendingJobs& jobs;
    Desk& desk;
    DesktopScreen& screen;
    PlantWindows& windows;
    PlantTime& time;
    DesktopLight& light;
    EmptyPotWindows& emptyPots;
    PlantSaver& saver;
    PlantLoader& loader;
    GardeningMode& gardening;
    PlantRemoval& removal;
    PlantCare& care;
    AsidePlants& aside;
    AppPanels& panels;
    LogExport& logExport;
    SaveWarning& saveWarning;
    Updates& updates;
    StatusMenu& statusMenu;
    PerformanceReporter& reporter;
    const std::unique_ptr<Guide>& guide;
};

}  // namespace verdany
