// Connects the launcher model and the process's threads to the download manager: the model's
// engine hooks (the manager's start and stop with the worker, the user's pause, the speed
// samples) and the worker tick's download step.
#pragma once

#include "launcher/core/launcher_hooks.h"
#include "launcher/core/model_hooks.h"

class LauncherData;

// `model` outlives the hooks.
void InstallDownloadHooks(LauncherData& model, ModelHooks& hooks);
void InstallDownloadHooks(LauncherData& model, LauncherHooks& hooks);

// The download part of a worker tick, after the states' ticks: the transfers move on, and
// while the update is over (the game state is current and holds nothing back) one queued
// analytics body leaves.
void RunDownloadTick(LauncherData& model);
