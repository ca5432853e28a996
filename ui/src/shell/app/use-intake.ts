// The intake actions that are not built yet (relinking, card images, thumbnail regeneration, new and
// unregistered files): their buttons open a notice until they land. Registration has its own hook.

import { useCallback, useState } from 'react';
import type { IntakeStandInKind } from '../../intake/RegistrationStandIn';
import type { BulkRegenerateProgress } from '../videos/ViewToolbar';

export type Intake = ReturnType<typeof useIntake>;

const noCounts: Readonly<Record<string, number>> = {};
const noProgress: BulkRegenerateProgress | null = null;

export function useIntake() {
  const [standIn, setStandIn] = useState<IntakeStandInKind | null>(null);

  const openStandIn = useCallback((kind: IntakeStandInKind) => setStandIn(kind), []);
  const closeStandIn = useCallback(() => setStandIn(null), []);

  return {
    // No folder has been scanned for new files, and no thumbnails are being made again.
    unregisteredScanRunning: false,
    unregisteredCounts: noCounts,
    bulkRegenerateProgress: noProgress,
    standIn,
    openStandIn,
    closeStandIn,
  };
}
