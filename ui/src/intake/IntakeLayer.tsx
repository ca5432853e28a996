import type { Intake } from '../state/use-intake';
import { BulkRegenerateDialog } from './BulkRegenerateDialog';
import { DropOverlay } from './DropOverlay';
import { FolderCheckOverlay } from './FolderCheckOverlay';
import { NewFilesDialog } from './NewFilesDialog';
import { QuadFallbackNotice } from './QuadFallbackNotice';
import { UnregisteredScanResults } from './UnregisteredScanResults';

export interface IntakeLayerProps {
  intake: Intake;
  /** Media are dragged over the Videos view while no settings dialog is open. */
  showDropOverlay: boolean;
  /** Items selected for the bulk regeneration. */
  selectedCount: number;
}

/** The intake actions' dialogs and overlays, each on its own layer. */
export function IntakeLayer({ intake, showDropOverlay, selectedCount }: IntakeLayerProps) {
  return (
    <>
      {showDropOverlay && <DropOverlay />}
      {intake.unregisteredScanResults && (
        <UnregisteredScanResults
          results={intake.unregisteredScanResults}
          onOpenFolder={(folder) => void intake.openFolderNewFiles(folder)}
          onClose={intake.closeUnregisteredScanResults}
        />
      )}
      {intake.checkingFolder && <FolderCheckOverlay />}
      {intake.newFilesState && (
        <NewFilesDialog
          state={intake.newFilesState}
          selected={intake.selectedNewFiles}
          onToggle={intake.toggleNewFile}
          onSelectAll={intake.selectAllNewFiles}
          onImport={() => void intake.importSelectedNewFiles()}
          onClose={intake.closeNewFiles}
        />
      )}
      {intake.bulkDialogOpen && (
        <BulkRegenerateDialog
          selectedCount={selectedCount}
          onRegenerate={(quad) => void intake.regenerateSelected(quad)}
          onClose={intake.closeBulkDialog}
        />
      )}
      {intake.quadFallbackTitles.length > 0 && (
        <QuadFallbackNotice titles={intake.quadFallbackTitles} onAcknowledge={intake.acknowledgeQuadFallback} />
      )}
    </>
  );
}
