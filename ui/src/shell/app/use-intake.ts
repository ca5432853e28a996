// Media intake as the views see it: registration's progress and running flags, and the notice
// its buttons open until registration, relinking and card images land.

import { useCallback, useEffect, useState } from 'react';
import * as commands from '../../lib/commands';
import type { ScanProgress } from '../../lib/records';
import type { IntakeStandInKind } from '../../intake/RegistrationStandIn';
import type { BulkRegenerateProgress } from '../videos/ViewToolbar';

export type Intake = ReturnType<typeof useIntake>;

const noCounts: Readonly<Record<string, number>> = {};
const noProgress: BulkRegenerateProgress | null = null;

export function useIntake() {
  const [scanProgress, setScanProgress] = useState<ScanProgress | null>(null);
  const [standIn, setStandIn] = useState<IntakeStandInKind | null>(null);

  useEffect(() => {
    let disposed = false;
    let unlisten: (() => void) | undefined;
    // The event helper is part of the bundle here; the promise keeps the fixed order and its rule
    // that a listener arriving after the root view went away is removed at once.
    void Promise.resolve(commands.onScanProgress).then((subscribe) => {
      const stop = subscribe((progress) => setScanProgress(progress));
      if (disposed) stop();
      else unlisten = stop;
    });
    return () => {
      disposed = true;
      unlisten?.();
    };
  }, []);

  const openStandIn = useCallback((kind: IntakeStandInKind) => setStandIn(kind), []);
  const closeStandIn = useCallback(() => setStandIn(null), []);

  return {
    scanProgress,
    // Nothing registers yet, so nothing runs and no folder has been scanned for new files.
    scanRunning: false,
    addRunning: false,
    unregisteredScanRunning: false,
    unregisteredCounts: noCounts,
    bulkRegenerateProgress: noProgress,
    standIn,
    openStandIn,
    closeStandIn,
  };
}
