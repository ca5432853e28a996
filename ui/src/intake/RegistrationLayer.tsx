import { DiskSpaceWarning } from './DiskSpaceWarning';
import { EmptyFolderNotice } from './EmptyFolderNotice';
import { ImportResultsNotice } from './ImportResultsNotice';
import { ProgressOverlay } from './ProgressOverlay';
import type { Registration } from '../state/use-registration';

export interface RegistrationLayerProps {
  registration: Registration;
  /** The ffmpeg path validated, so the core does the probing and drawing. */
  ffmpegInUse: boolean;
  externalPlayerPath: string;
  /** Opens the settings dialog at its tool paths. */
  onOpenToolSettings: () => void;
}

/** The registration's progress panel and its three notices, each on its own layer. */
export function RegistrationLayer({
  registration,
  ffmpegInUse,
  externalPlayerPath,
  onOpenToolSettings,
}: RegistrationLayerProps) {
  return (
    <>
      <ProgressOverlay
        scanRunning={registration.scanRunning}
        addRunning={registration.addRunning}
        dragging={registration.dragging}
        progress={registration.scanProgress}
        ffmpegInUse={ffmpegInUse}
      />
      {registration.showImportResults && (
        <ImportResultsNotice
          results={registration.importResults}
          codecSupport={registration.codecSupport}
          externalPlayerPath={externalPlayerPath}
          onAcknowledge={registration.acknowledgeImportResults}
          onOpenToolSettings={() => {
            registration.keepOnlyThumbnailFailures();
            onOpenToolSettings();
            // The dialog lays out its fields over the next frames; then the player's field is brought to view.
            requestAnimationFrame(() =>
              requestAnimationFrame(() =>
                document
                  .querySelector('[data-exec-drop="externalPlayer"]')
                  ?.scrollIntoView({ behavior: 'smooth', block: 'center' }),
              ),
            );
          }}
        />
      )}
      {registration.diskSpaceRequest && (
        <DiskSpaceWarning question={registration.diskSpaceRequest} onAnswer={registration.answerDiskSpace} />
      )}
      {registration.emptyFolderPath !== null && (
        <EmptyFolderNotice
          folderPath={registration.emptyFolderPath}
          onAcknowledge={registration.acknowledgeEmptyFolder}
        />
      )}
    </>
  );
}
